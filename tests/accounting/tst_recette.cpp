// Acts keys: the load by owner, the reading of stored values, the save, the two lists of the run.

#include "accounting/CRecette.h"
#include "core/CConnexion.h"
#include "core/Contexte.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
QVariant nul(QMetaType type) {
    return QVariant(type);
}
} // namespace

class TestRecette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void charger_data();
    void charger();
    void lectureDesValeurs_data() { BasesTest::ajouterDonnees(); }
    void lectureDesValeurs();
    void sauver_data() { BasesTest::ajouterDonnees(); }
    void sauver();
    void erreurs();
    void listesDuContexte();

private:
    void inserer(int code, const QVariant& medecin, const QVariant& cac, const QVariant& libelle,
                 const QVariant& inactif, const QVariant& indice = 1.5);
    // The rows as "code|medecin|cac|libelle|indice|pourcentage|base|inactif" in key order.
    QStringList lignes();

    TCConnexion& cnx() const { return m_ctx->contexte().Connexion(); }
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestRecette::cleanup() {
    m_ctx.reset();
}

void TestRecette::inserer(int code, const QVariant& medecin, const QVariant& cac,
                          const QVariant& libelle, const QVariant& inactif,
                          const QVariant& indice) {
    cnx().Execute(QStringLiteral("INSERT INTO RCT_CLE_ACTE (code_cle_acte, code_medecin, code_cac, "
                                 "libelle, indice, pourcentage, base_calcul, inactif) VALUES (:c, "
                                 ":m, :a, :l, :i, 10, 23, :x)"),
                  false,
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("m"), medecin},
                   {QStringLiteral("a"), cac},
                   {QStringLiteral("l"), libelle},
                   {QStringLiteral("i"), indice},
                   {QStringLiteral("x"), inactif}});
}

QStringList TestRecette::lignes() {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM RCT_CLE_ACTE ORDER BY code_cle_acte"),
                             rs))
        return resultat;
    for (; !rs->Eof(); rs->Next()) {
        QStringList l;
        for (const char* c : {"code_cle_acte", "code_medecin", "code_cac", "libelle", "indice",
                              "pourcentage", "base_calcul", "inactif"})
            l << rs->AsString(QString::fromLatin1(c));
        resultat << l.join(QLatin1Char('|'));
    }
    return resultat;
}

void TestRecette::charger_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("medecin");
    QTest::addColumn<int>("cac");
    QTest::addColumn<QStringList>("libelles");
    for (const QString& base : BasesTest::disponibles()) {
        const QByteArray b = base.toUtf8();
        QTest::newRow(QByteArray(b + " tout le cabinet").constData())
            << base << 0 << 0 << QStringList{"Acte A", "Acte B", "Acte C", "Acte D"};
        QTest::newRow(QByteArray(b + " un médecin").constData())
            << base << 5 << 0 << QStringList{"Acte B", "Acte D"};
        QTest::newRow(QByteArray(b + " médecin et cac").constData())
            << base << 5 << 2 << QStringList{"Acte D"};
        QTest::newRow(QByteArray(b + " cac seul").constData())
            << base << -1 << 2 << QStringList{"Acte C", "Acte D"};
    }
}

// Sorted by label; the owners given select the keys; the list is not emptied by a load.
void TestRecette::charger() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    QFETCH(int, medecin);
    QFETCH(int, cac);
    QFETCH(QStringList, libelles);
    inserer(1, 5, 2, QStringLiteral("Acte D"), 0);
    inserer(2, 7, 0, QStringLiteral("Acte A"), 0);
    inserer(3, 5, 0, QStringLiteral("Acte B"), 0);
    inserer(4, 7, 2, QStringLiteral("Acte C"), 0);
    TCClesActes cles(cnx());
    cles.Charger(medecin, cac, true);
    QVERIFY(cles.Charge);
    QCOMPARE(cles.code_medecin, medecin);
    QCOMPARE(cles.code_cac, cac);
    QStringList lus;
    for (int i = 0; i < cles.Count(); ++i)
        lus << cles.Item(i)->libelle;
    QCOMPARE(lus, libelles);
    cles.Charger(medecin, cac, true);
    QCOMPARE(cles.Count(), 2 * libelles.size());
    cles.Vider();
    QCOMPARE(cles.Count(), 0);
    QVERIFY(!cles.Charge);
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// NULL owners and decimals read as 0, a NULL label as empty; only -1 is inactive.
void TestRecette::lectureDesValeurs() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    inserer(1, nul(QMetaType::fromType<int>()), nul(QMetaType::fromType<int>()),
            nul(QMetaType::fromType<QString>()), nul(QMetaType::fromType<int>()),
            nul(QMetaType::fromType<double>()));
    inserer(2, 3, 0, QStringLiteral("Inactive"), -1);
    inserer(3, 3, 0, QStringLiteral("Un"), 1);
    TCClesActes cles(cnx());
    cles.Charger(0, 0, true);
    QCOMPARE(cles.Count(), 3);
    const TCCleActe& vide = *cles.Item(0);
    QCOMPARE(vide.libelle, QString());
    QCOMPARE(vide.code_medecin, 0);
    QCOMPARE(vide.code_cac, 0);
    QCOMPARE(vide.indice, 0.0);
    QCOMPARE(vide.inactif, 0);
    QCOMPARE(cles.Item(1)->libelle, QStringLiteral("Inactive"));
    QCOMPARE(cles.Item(1)->inactif, -1);
    QCOMPARE(cles.Item(1)->indice, 1.5);
    QCOMPARE(cles.Item(1)->pourcentage, 10.0);
    QCOMPARE(cles.Item(1)->base_calcul, 23.0);
    QCOMPARE(cles.Item(2)->inactif, 0);
}

// Stored keys are updated, new ones inserted with the list's owners; a unit that rolls back
// gives the new key its 0 back.
void TestRecette::sauver() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    m_ctx = std::move(ctx);
    cnx().GenerateurFix(QStringLiteral("GRCT_CLE_ACTE"), 100);
    inserer(1, 5, 0, QStringLiteral("C1"), 0);
    inserer(2, 5, 0, QStringLiteral("C2"), 0);
    inserer(3, 5, 0, QStringLiteral("C3"), 0);
    TCClesActes cles(cnx());
    cles.Charger(5, 0, true);
    for (int i = 0; i < 3; ++i)
        cles.Item(i)->pourcentage = 50 + i;
    cles.Item(2)->inactif = -1;
    QVERIFY(cles.Sauver(true));
    QCOMPARE(lignes(), (QStringList{"1|5|0|C1|1.5|50|23|0", "2|5|0|C2|1.5|51|23|0",
                                    "3|5|0|C3|1.5|52|23|-1"}));

    TCCleActe* neuve = cles.Ajouter(QStringLiteral("Nouvelle clé"));
    neuve->indice = 2.25;
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    QVERIFY(cles.Sauver(false));
    QVERIFY(neuve->code > 0);
    cnx().Rollback(ticket);
    QCOMPARE(neuve->code, 0);
    QCOMPARE(lignes().size(), 3);
    QVERIFY(cles.Sauver(true));
    QVERIFY(neuve->code > 3);
    QCOMPARE(lignes().last(),
             QString::number(neuve->code) + QStringLiteral("|5|0|Nouvelle clé|2.25|0|0|0"));
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

void TestRecette::erreurs() {
    TDoublesPlateforme plateforme;
    m_ctx = std::make_unique<TContexteTest>();
    TCClesActes cles(m_ctx->connexionSansBase());
    cles.Charger(3, 0, true);
    QVERIFY(cles.Charge);
    cles.Ajouter(QStringLiteral("X"));
    QVERIFY(!cles.Sauver(true));
    const QList<DemandeErreur>& e = m_ctx->messages().erreurs;
    QCOMPARE(e.size(), 2);
    QCOMPARE(e[0].emplacement, QStringLiteral("TCClesActes.Charger"));
    QVERIFY(e[0].texte.contains(
        QStringLiteral("Erreur lors du chargement des clés d'actes.\r\nDétails : ")));
    QCOMPARE(e[1].emplacement, QStringLiteral("TCClesActes.Sauver"));
    QVERIFY(e[1].texte.contains(
        QStringLiteral("Erreur lors de la sauvegarde des clés d'Actes.\r\nDétails : ")));
}

// Two lists for the whole run, there from the start and empty.
void TestRecette::listesDuContexte() {
    TContexteTest ctx;
    QVERIFY(&ctx->ClesActesPersonnelles() != &ctx->ClesActesCabinet());
    QCOMPARE(ctx->ClesActesPersonnelles().Count(), 0);
    QVERIFY(!ctx->ClesActesCabinet().Charge);
}

QTEST_GUILESS_MAIN(TestRecette)
#include "tst_recette.moc"
