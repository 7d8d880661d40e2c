// The settings import sends its new rows in batches, on every backend: the codes of a batch's rows
// are those the database gave them (other rows point to them), and a row the database refuses
// inside a batch is still the one the message names, with nothing imported.

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "settings/CParametresCabinet.h"
#include "support/BasesTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

constexpr int kAntecedents = 450; // more than one batch on every backend

void executer(TCConnexion& cnx, const QString& sql) {
    QSqlQuery q(cnx.base());
    QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(" : ") + q.lastError().text()));
}

// A history library, one class and three of its items, as a practice stores them.
void remplirSource(TCConnexion& cnx) {
    for (int i = 1; i <= kAntecedents; ++i)
        executer(cnx, QStringLiteral("INSERT INTO ANT_ANTECEDENT (code_antecedent, libelle) "
                                     "VALUES (%1, 'Antécédent %2')")
                          .arg(i)
                          .arg(i, 3, 10, QLatin1Char('0')));
    executer(cnx, QStringLiteral("INSERT INTO ANT_CLASSE (code_classe, libelle) VALUES (1, "
                                 "'Cardiologie')"));
    int code = 0;
    for (int a : {10, 250, 449})
        executer(cnx, QStringLiteral("INSERT INTO ANT_TC_ANTECEDENT_CLASSE (code_tc, code_classe, "
                                     "code_antecedent) VALUES (%1, 1, %2)")
                          .arg(++code)
                          .arg(a));
}

QJsonObject tables(const QByteArray& fichier) {
    return QJsonDocument::fromJson(fichier).object().value(QStringLiteral("tables")).toObject();
}

} // namespace

class TestImportLots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codesDesLots_data() { BasesTest::ajouterDonnees(); }
    void codesDesLots();
    void ligneRefusee_data() { BasesTest::ajouterDonnees(); }
    void ligneRefusee();
};

// The practice imported into already holds a row with a high code: the new rows take the codes
// that follow, and the class's items point to the right ones.
void TestImportLots::codesDesLots() {
    QFETCH(QString, base);
    std::unique_ptr<TBaseTest> source = BasesTest::creer(base);
    std::unique_ptr<TBaseTest> cible = BasesTest::creer(base);
    QVERIFY(source && cible);
    remplirSource(source->connexion());
    const QByteArray fichier = TParametresCabinet::Lire(source->connexion(), false).VersJson();
    TCConnexion& cnx = cible->connexion();
    executer(cnx, QStringLiteral("INSERT INTO ANT_ANTECEDENT (code_antecedent, libelle) VALUES "
                                 "(5000, 'Déjà là')"));
    if (cible->firebird())
        cnx.GenerateurFix(QStringLiteral("GANT_ANTECEDENT"), 5000);
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    const TImportParametres r = ImporterParametres(
        cnx, TParametresCabinet::DepuisJson(fichier, QStringLiteral("p.json")), false, false);
    QCOMPARE(r.ajouts, kAntecedents + 1 + 3);
    QCOMPARE(cnx.lookupInt(QStringLiteral("MIN(code_antecedent)"), QStringLiteral("ANT_ANTECEDENT"),
                           QStringLiteral("libelle <> 'Déjà là'")),
             5001);
    const QJsonObject relues = tables(TParametresCabinet::Lire(cnx, false).VersJson());
    const QJsonObject attendues = tables(fichier);
    QCOMPARE(relues.value(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE")),
             attendues.value(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE")));
    QCOMPARE(relues.value(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE")).toArray().size(), 3);
    // Each new row's history row names the code it was given.
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT h.cle FROM TAV_HISTORIQUE h WHERE "
                                               "h.nom_table = 'ANT_ANTECEDENT' AND h.libelle = "
                                               "'Antécédent 250'")),
             QStringList{QString::number(
                 cnx.lookupInt(QStringLiteral("code_antecedent"), QStringLiteral("ANT_ANTECEDENT"),
                               QStringLiteral("libelle = 'Antécédent 250'")))});
}

// A check of the database refuses one row in the middle of a batch.
void TestImportLots::ligneRefusee() {
    QFETCH(QString, base);
    std::unique_ptr<TBaseTest> source = BasesTest::creer(base);
    std::unique_ptr<TBaseTest> cible = BasesTest::creer(base);
    QVERIFY(source && cible);
    remplirSource(source->connexion());
    const QByteArray fichier = TParametresCabinet::Lire(source->connexion(), false).VersJson();
    TCConnexion& cnx = cible->connexion();
    executer(cnx, QStringLiteral("ALTER TABLE ANT_ANTECEDENT ADD CONSTRAINT CK_ESSAI CHECK "
                                 "(libelle <> 'Antécédent 123')"));
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    QString message;
    try {
        ImporterParametres(cnx, TParametresCabinet::DepuisJson(fichier, QStringLiteral("p.json")),
                           false, false);
    } catch (const EErreur& e) {
        message = e.message();
    }
    const QString debut = QStringLiteral("Bibliothèque d'antécédents (ANT_ANTECEDENT) : ligne "
                                         "« Antécédent 123 » refusée par la base : ");
    QVERIFY2(message.startsWith(debut), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral(" Rien n'a été importé.")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("CK_ESSAI")), qPrintable(message));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM ANT_ANTECEDENT")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM TAV_HISTORIQUE")),
             QStringList{QStringLiteral("0")});
}

QTEST_GUILESS_MAIN(TestImportLots)
#include "tst_importlots.moc"
