// The letter templates of a practice of 2,000 templates: reading the rows, and the page from
// its show to its filled list. Run: tavadmin-bench-courriers (QT_QPA_PLATFORM=offscreen; the
// server backends when scripts/serveurs-test.sh has given their variables).

#include "core/CConnexion.h"
#include "letters/CCourrier.h"
#include "letters/OptModeleCourrier.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"

#include <QtTest>

namespace {
// Both benchmarks compare the number of templates they read against this count, so it must match
// what insererModeles writes.
constexpr int kModeles = 2000;

// Writes kModeles rows through one prepared statement inside one transaction, with codes from 1000
// upwards; i % 3 spreads them evenly: for i = 4 the remainder is 1, so code_medecin is 1 and
// code_groupe null; for i = 5 it is 2, giving code_groupe 2; multiples of 3 leave both null.
void insererModeles(TCConnexion& cnx) {
    const int ticket = cnx.StartTransaction();
    QSqlQuery& q = cnx.Preparer(QStringLiteral(
        "INSERT INTO COU_MODELE_COURRIER (code_modele_courrier, nom_fichier, libelle, "
        "code_medecin, code_groupe) VALUES (:c, :f, :l, :m, :g)"));
    for (int i = 0; i < kModeles; ++i) {
        // Values are bound by position, in the order of the placeholders :c, :f, :l, :m, :g.
        q.bindValue(0, 1000 + i);
        q.bindValue(1, QStringLiteral("modele_%1.rtf").arg(i));
        q.bindValue(2, QStringLiteral("Modèle n° %1").arg(i));
        q.bindValue(3, i % 3 == 1 ? QVariant(1) : QVariant());
        q.bindValue(4, i % 3 == 2 ? QVariant(2) : QVariant());
        cnx.Executer(q);
    }
    cnx.Commit(ticket);
}
} // namespace

class BenchCourriers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chargerListe_data() { BasesTest::ajouterDonnees(); }
    void chargerListe();
    void ouvrirPage_data() { BasesTest::ajouterDonnees(); }
    void ouvrirPage();
};

void BenchCourriers::chargerListe() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    insererModeles(cnx);
    // The list is built and loaded inside each iteration, so every pass times a full read of all
    // kModeles rows.
    QBENCHMARK {
        TCModelesCourriers liste(cnx);
        liste.ChargerListeModele(0, 0, 0, 0);
        QCOMPARE(liste.Count(), kModeles);
    }
}

void BenchCourriers::ouvrirPage() {
    TDoublesPlateforme doubles;
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    // The demo practice and its session come before the templates are inserted; the check
    // afterwards needs more rows than kModeles in the page's list.
    QVERIFY(ChargerCabinetDemo(cnx));
    QVERIFY(OuvrirSessionDemo(ctx->contexte()));
    insererModeles(cnx);
    // The first fill is called directly rather than left to a timer, and grab() paints the widget,
    // so both the load and the drawing fall inside the time measured.
    QBENCHMARK {
        TfOptModeleCourrier page(ctx->contexte(), nullptr);
        page.show();
        page.timerFirstChargementTimer();
        page.grab();
        QVERIFY(page.Liste->rowCount() > kModeles);
    }
}

QTEST_MAIN(BenchCourriers)
#include "bench_courriers.moc"
