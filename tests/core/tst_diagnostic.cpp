/*
 * Checks the index diagnostic in two ways: the list of indexes that Schema::IndexAttendus expects
 * for each database family, and the report that RapportIndex gives on a real test base before and
 * after indexes are dropped. indexManquants runs once for each base row that
 * BasesTest::ajouterDonnees adds. A scripted message service is held for the whole test, and its
 * message list must still be empty at the end.
 */
#include "core/CConnexion.h"
#include "core/Diagnostic.h"
#include "core/Schema.h"
#include "support/BasesTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

class TestDiagnostic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indexAttendus();
    void indexManquants_data() { BasesTest::ajouterDonnees(); }
    void indexManquants();
};

// The schema's own indexes, and code_patient wherever a table has it.
void TestDiagnostic::indexAttendus() {
    // The same expectations hold for both families, so an expected index that exists in only one
    // dialect fails here.
    for (const auto famille : {TCConnexion::Famille::Firebird, TCConnexion::Famille::MySQL}) {
        const QList<Schema::TIndexAttendu> attendus = Schema::IndexAttendus(famille);
        QVERIFY(attendus.contains(Schema::TIndexAttendu{QStringLiteral("SIG_INTERFACE"),
                                                        QStringLiteral("code_patient")}));
        QVERIFY(attendus.contains(
            Schema::TIndexAttendu{QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_groupe")}));
        QVERIFY(attendus.contains(Schema::TIndexAttendu{QStringLiteral("OPT_PARAM_MEDECIN"),
                                                        QStringLiteral("code_medecin")}));
        QVERIFY(attendus.contains(
            Schema::TIndexAttendu{QStringLiteral("GLB_PATIENT"), QStringLiteral("code_patient")}));
        // valeur_num is a column of OPT_PARAM_MEDECIN that must not appear, so the list is
        // narrower than every column of the schema's tables.
        QVERIFY(!attendus.contains(Schema::TIndexAttendu{QStringLiteral("OPT_PARAM_MEDECIN"),
                                                         QStringLiteral("valeur_num")}));
    }
}

void TestDiagnostic::indexManquants() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // A fresh test base gives a single line with no missing index; this also shows that a later
    // count comes from the drops alone.
    QCOMPARE(RapportIndex(cnx), QStringList{QStringLiteral("Index manquants : aucun")});
    const bool mysql = cnx.famille() == TCConnexion::Famille::MySQL;
    // MySQL's DROP INDEX needs the table named with ON, while Firebird takes the index name alone.
    cnx.Execute(mysql ? QStringLiteral("DROP INDEX IX_SIN_PATIENT ON SIG_INTERFACE")
                      : QStringLiteral("DROP INDEX IX_SIN_PATIENT"),
                false);
    cnx.Execute(mysql ? QStringLiteral("DROP INDEX IX_GME_GROUPE ON GLB_MEDECIN")
                      : QStringLiteral("DROP INDEX IX_GME_GROUPE"),
                false);
    // The report is a count line followed by one line per missing index, giving the table and then
    // the column in parentheses. GLB_MEDECIN comes first here although it was dropped second, so
    // the order does not follow the drops.
    QCOMPARE(RapportIndex(cnx),
             (QStringList{QStringLiteral("Index manquants : 2"),
                          QStringLiteral("Index manquant : GLB_MEDECIN (code_groupe)"),
                          QStringLiteral("Index manquant : SIG_INTERFACE (code_patient)")}));
    // An index of another name that starts with the column serves as well.
    cnx.Execute(
        QStringLiteral("CREATE INDEX AUTRE_NOM ON SIG_INTERFACE (code_patient, identifiant)"),
        false);
    // AUTRE_NOM leads with code_patient, so SIG_INTERFACE counts as indexed again and only
    // GLB_MEDECIN is still reported.
    QCOMPARE(RapportIndex(cnx),
             (QStringList{QStringLiteral("Index manquants : 1"),
                          QStringLiteral("Index manquant : GLB_MEDECIN (code_groupe)")}));
    QVERIFY(service.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestDiagnostic)
#include "tst_diagnostic.moc"
