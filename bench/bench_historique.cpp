// The history page on a large history: TAVADMIN_BENCH_HISTORIQUE rows (1,000,000 by default)
// generated as tavadmin-setup --historique does, then the page from its creation to its first
// page of rows and its filter lists, the first page alone, a filtered first page, the next
// page, and the count the removal question asks. Run: tavadmin-bench-historique
// (QT_QPA_PLATFORM=offscreen; the server backends when scripts/serveurs-test.sh has given their
// variables). The rows are loaded once per backend, outside the time measured.

#include "core/CConnexion.h"
#include "patients/CLectureHistorique.h"
#include "patients/OptHistorique.h"
#include "setup/HistoriqueVolume.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"

#include <QElapsedTimer>
#include <QTreeView>
#include <QtTest>

namespace {

int lignes() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TAVADMIN_BENCH_HISTORIQUE", &ok);
    return ok && n > 0 ? n : 1000000;
}

} // namespace

class BenchHistorique : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ouvrirPage_data() { BasesTest::ajouterDonnees(); }
    void ouvrirPage();
    void premierePage_data() { BasesTest::ajouterDonnees(); }
    void premierePage();
    void pageFiltree_data() { BasesTest::ajouterDonnees(); }
    void pageFiltree();
    void pageSuivante_data() { BasesTest::ajouterDonnees(); }
    void pageSuivante();
    void listes_data() { BasesTest::ajouterDonnees(); }
    void listes();
    void compterPurge_data() { BasesTest::ajouterDonnees(); }
    void compterPurge();

private:
    // The context on the backend's database, the rows loaded the first time.
    TContexteTest& contexte();

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::map<QString, std::unique_ptr<TContexteTest>> m_contextes;
    QStringList m_ordre;
};

void BenchHistorique::initTestCase() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
}

void BenchHistorique::cleanupTestCase() {
    // Each context put its message service over the previous one's: they go in the reverse
    // order.
    while (!m_ordre.isEmpty())
        m_contextes.erase(m_ordre.takeLast());
    m_doubles.reset();
}

TContexteTest& BenchHistorique::contexte() {
    const QString base = *static_cast<QString*>(QTest::qData("base", qMetaTypeId<QString>()));
    auto& ctx = m_contextes[base];
    if (!ctx) {
        ctx = TContexteTest::surNouvelleBase(base);
        m_ordre.append(base);
        if (!ctx)
            qFatal("Base %s indisponible", qPrintable(base));
        QElapsedTimer t;
        t.start();
        Demo::ChargerHistoriqueVolume(ctx->contexte().Connexion(), lignes());
        qInfo("%s : %d lignes d'historique chargées en %.1f s", qPrintable(base), lignes(),
              t.elapsed() / 1000.0);
    }
    return *ctx;
}

// What the user waits for: the page created, shown, its lists and its first 200 rows read.
void BenchHistorique::ouvrirPage() {
    TContexteTest& ctx = contexte();
    QBENCHMARK {
        TfOptHistorique page(ctx.contexte(), nullptr);
        page.show();
        QCOMPARE(page.Modele().rowCount(), TCLectureHistorique::TaillePage);
    }
}

// The first page as the list reads it (without the values).
void BenchHistorique::premierePage() {
    TContexteTest& ctx = contexte();
    TCLectureHistorique lecture(ctx.contexte().Connexion());
    QBENCHMARK {
        QCOMPARE(lecture.Page({}, 0, TCLectureHistorique::TaillePage, false).size(),
                 TCLectureHistorique::TaillePage);
    }
}

// One user's changes of a month two years ago: the period's index and the author's.
void BenchHistorique::pageFiltree() {
    TContexteTest& ctx = contexte();
    TCLectureHistorique lecture(ctx.contexte().Connexion());
    TFiltreHistorique f;
    f.depuis = QDate::currentDate().addYears(-2);
    f.jusqua = f.depuis.addMonths(1);
    f.codeMedecin = 3;
    QBENCHMARK {
        QVERIFY(!lecture.Page(f).isEmpty());
    }
}

void BenchHistorique::pageSuivante() {
    TContexteTest& ctx = contexte();
    TCLectureHistorique lecture(ctx.contexte().Connexion());
    const int dernier = lecture.Page({}).last().code;
    QBENCHMARK {
        QCOMPARE(lecture.Page({}, dernier).size(), TCLectureHistorique::TaillePage);
    }
}

void BenchHistorique::listes() {
    TContexteTest& ctx = contexte();
    TCLectureHistorique lecture(ctx.contexte().Connexion());
    QBENCHMARK {
        QCOMPARE(lecture.Auteurs().size(), 7);
        QCOMPARE(lecture.Ecrans().size(), 7);
        QCOMPARE(lecture.Tables().size(), 7);
    }
}

// The question before a removal counts the rows older than three years.
void BenchHistorique::compterPurge() {
    TContexteTest& ctx = contexte();
    TCLectureHistorique lecture(ctx.contexte().Connexion());
    QBENCHMARK {
        QVERIFY(lecture.CompterAvant(QDate::currentDate().addYears(-3)) > 0);
    }
}

QTEST_MAIN(BenchHistorique)
#include "bench_historique.moc"
