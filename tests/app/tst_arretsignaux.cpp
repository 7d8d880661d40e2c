// SIGTERM, SIGINT and SIGHUP raised for real, with the program's handlers in place, while long work
// runs on the message loop's thread (which does not turn meanwhile): the work stops before its
// next step and rolls back, and the program's own stop still runs once the loop turns.

#include "app/ArretSignaux.h"
#include "clinical/CAntecedent.h"
#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "patients/CFusion.h"
#include "patients/CPatient.h"
#include "patients/OptFusion.h"
#include "setup/Patients.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

namespace {
const int S = 100;
const int D = 200;
} // namespace

class TestArretSignaux : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { TCAntecedents::DureeAffichageFin = 0; }
    void cleanup();
    void cleanupTestCase() { m_bases.clear(); }

    void fusion_data();
    void fusion();
    void antecedents_data();
    void antecedents();
    void pageFusion();

private:
    bool ouvrir(const QString& base);
    void executer(const QString& sql) { cnx().Execute(sql, false); }
    // Every row of the merged tables, all columns, and of the history library.
    QStringList instantane();
    // Usable only after ouvrir has succeeded, since m_ctx is null until then.
    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }

    TBasesParBackend m_bases;
    std::unique_ptr<TContexteTest> m_ctx;
    std::unique_ptr<TArretSignaux> m_arret;
    // Signal numbers passed to the callback given to TArretSignaux, in the order they arrived.
    QList<int> m_recus;
};

// Runs after every row and resets the handlers object first, then the context that owns the
// connection. It then clears the recorded signals and the application's stop state, because each
// row raises a real signal.
void TestArretSignaux::cleanup() {
    m_arret.reset();
    m_ctx.reset();
    m_recus.clear();
    Application::reinitialiserArret();
}

// Two records with rows in every merged table; the program's handlers put back after the
// connection, as the program does.
bool TestArretSignaux::ouvrir(const QString& base) {
    // A base that is not available gives false, and the calling test returns without a failure.
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Every merged table and the history library are emptied first, so the snapshot holds only the
    // rows written below.
    QStringList tables = TablesFusion();
    tables << QStringLiteral("ANT_ANTECEDENT");
    for (const QString& t : tables)
        executer(QStringLiteral("DELETE FROM ") + t);
    for (int p : {S, D})
        executer(QStringLiteral("INSERT INTO GLB_PATIENT (code_patient, nom, prenom) VALUES (%1, "
                                "'NOM%1', 'Prénom')")
                     .arg(p));
    // One counter feeds every key, so no two inserted rows share one. The first simple table gets
    // keys 1 and 2 for S and 3 for D, the next gets 4, 5 and 6, and the consultations continue
    // from there.
    int cle = 1;
    for (const auto& [table, colonne] : TGenerateurPatients::TablesSimples())
        for (int p : {S, S, D})
            executer(QStringLiteral("INSERT INTO %1 (%2, code_patient) VALUES (%3, %4)")
                         .arg(table, colonne)
                         .arg(cle++)
                         .arg(p));
    for (int p : {S, D})
        executer(QStringLiteral("INSERT INTO CON_CONSULTATION (code_consultation, code_patient) "
                                "VALUES (%1, %2)")
                     .arg(cle++)
                     .arg(p));
    // S has history rows 11 and 12 on items 50 and 60, and D has row 21 on item 60. The two items'
    // labels differ only in case.
    for (const auto& [code, antecedent, patient] :
         {std::tuple{11, 50, S}, std::tuple{12, 60, S}, std::tuple{21, 60, D}})
        InsererAntecedentPatient(cnx(), code, antecedent, patient);
    executer(QStringLiteral("INSERT INTO ANT_ANTECEDENT (code_antecedent, libelle) VALUES (50, "
                            "'Asthme')"));
    executer(QStringLiteral("INSERT INTO ANT_ANTECEDENT (code_antecedent, libelle) VALUES (60, "
                            "'asthme')"));
    // The callback records the signal instead of stopping the run, so a test can count how many
    // times the program's stop ran.
    m_arret = std::make_unique<TArretSignaux>([this](int signal) { m_recus << signal; });
    m_arret->Reaffirmer();
    return true;
}

// Each row is prefixed with its table and sorted by the first column, so two snapshots compare
// equal only when every row of every table is unchanged.
QStringList TestArretSignaux::instantane() {
    QStringList tout;
    QStringList tables = TablesFusion();
    tables << QStringLiteral("ANT_ANTECEDENT");
    for (const QString& t : tables)
        for (const QString& l : LignesRequete(cnx(), QStringLiteral("SELECT * FROM ") + t +
                                                         QStringLiteral(" ORDER BY 1")))
            tout << t + QLatin1Char(':') + l;
    return tout;
}

void TestArretSignaux::fusion_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("signal");
    for (const QString& b : BasesTest::disponibles())
        for (const auto& [nom, signal] : {std::pair{"SIGTERM", SIGTERM},
                                          std::pair{"SIGINT", SIGINT}, std::pair{"SIGHUP", SIGHUP}})
            QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(nom))) << b << signal;
}

// The signal comes at a middle step of the patient merge.
void TestArretSignaux::fusion() {
    QFETCH(QString, base);
    QFETCH(int, signal);
    if (!ouvrir(base))
        return;
    const QStringList avant = instantane();
    // Guards against comparing two empty snapshots, which would prove nothing.
    QVERIFY(avant.size() > 40);
    QStringList etapes;
    QString etape, details;
    try {
        // The callback receives each step's name as the merge reaches it. The signal is raised
        // from inside the step named "Archives", on the same thread as the merge.
        TCFusion(cnx()).Fusionner(S, D, [&](const QString& e) {
            etapes << e;
            if (e == QLatin1String("Archives"))
                ::raise(signal);
        });
        // Reached only if the merge finished despite the signal.
        QFAIL("la fusion aurait dû s'arrêter");
    } catch (const EErreurFusion& e) {
        etape = e.etape();
        details = e.message();
    }
    QCOMPARE(etape, QStringLiteral("Archives"));
    QCOMPARE(details, QStringLiteral("Opération annulée"));
    QCOMPARE(etapes.size(), 11);
    // The rows are exactly as before and no transaction is left open, so every step done so far
    // was rolled back.
    QCOMPARE(instantane(), avant);
    QVERIFY(!cnx().DansTransaction());
    // The program's stop (exit code, disconnection) runs when the loop turns, once.
    QVERIFY(m_recus.isEmpty());
    QTRY_COMPARE(m_recus, QList<int>{signal});
}

void TestArretSignaux::antecedents_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("signal");
    for (const QString& b : BasesTest::disponibles())
        QTest::newRow(qPrintable(b)) << b << int(SIGTERM);
}

// The signal comes between the two moves of the history-item merge.
void TestArretSignaux::antecedents() {
    QFETCH(QString, base);
    QFETCH(int, signal);
    if (!ouvrir(base))
        return;
    const QStringList avant = instantane();
    QString message;
    try {
        // The progress text must match exactly, including its trailing space, or no signal is
        // raised and QFAIL triggers.
        TCAntecedents(cnx()).Fusionner(50, 60, [signal](const QString& texte) {
            if (texte == QStringLiteral("réaffectation de l'antécédent obsolète "))
                ::raise(signal);
        });
        QFAIL("la fusion aurait dû s'arrêter");
    } catch (const EErreur& e) {
        message = e.message();
    }
    // Compared verbatim, including the carriage return before the second line.
    QCOMPARE(message, QStringLiteral("Exception losr de la fusion - étape : reaffection atcd\r\n"
                                     "Opération annulée"));
    QCOMPARE(instantane(), avant);
    QVERIFY(!cnx().DansTransaction());
    QTRY_COMPARE(m_recus, QList<int>{signal});
}

// The merge page: the signal comes at its third step; the error names the step and no success
// is announced.
void TestArretSignaux::pageFusion() {
    if (!ouvrir(QStringLiteral("firebird-embarque")))
        return;
    const QStringList avant = instantane();
    // Looks the record up by its code and yields a default-constructed item when none is found.
    const auto patient = [this](int code) {
        TCPatientListe l(cnx());
        l.Charger(QString::number(code), true);
        return l.Count() ? l.Items(0) : TCPatientSmallItem();
    };
    // The scope guard deletes the page even when a QCOMPARE returns early. Through QPointer the
    // delete becomes a no-op if the page is already gone.
    QPointer<TfOptFusion> p = new TfOptFusion(m_ctx->contexte());
    const auto liberer = qScopeGuard([&p] { delete p; });
    TfOptFusion& page = *p;
    page.show();
    page.Choisir(patient(S), true);
    page.Choisir(patient(D), false);
    // The signal is raised when the preview tree's current row becomes "ORDONNANCES", which is why
    // the error below names that step. The connection's context is the page, so it ends with it.
    connect(page.lvApercu, &QTreeWidget::currentItemChanged, &page, [](QTreeWidgetItem* ligne) {
        if (ligne->text(0) == QLatin1String("ORDONNANCES"))
            ::raise(SIGTERM);
    });
    TServiceMessagesScripte& m = m_ctx->messages();
    m.reponses.enqueue(MsgResultat::Oui); // the merge cannot be undone: it is asked first
    page.bExAppliquer->click();
    // Only the confirmation question is shown (Yes/No, second button as default), and no success
    // message follows.
    QCOMPARE(m.messages.size(), 1);
    QCOMPARE(m.messages.first().drapeaux, MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question);
    QCOMPARE(m.erreurs.size(), 1);
    QCOMPARE(m.erreurs.first().texte,
             QStringLiteral("Une erreur est survenue dans le module <fOptFusion> à l'emplacement "
                            "<TfOptFusion.Fusionner>\r\n"
                            "Erreur lors de la fusion des 2 dossiers.\r\nEtape : ORDONNANCES\r\n"
                            "Aucun des deux dossiers n'a été modifié.\r\nDétails : Opération "
                            "annulée"));
    QCOMPARE(instantane(), avant);
    QTRY_COMPARE(m_recus, QList<int>{SIGTERM});
}

QTEST_MAIN(TestArretSignaux)
#include "tst_arretsignaux.moc"
