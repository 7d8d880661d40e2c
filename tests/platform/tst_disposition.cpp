/*
 * Tests how the program finds its folders from the one holding its executable: whether it runs
 * installed or from a build folder, where its helper tools and data lie, where a vendor library is
 * looked for, and where the help is. Each case builds a small tree under a temporary folder with
 * creer, and sous turns the expected relative paths into absolute ones under it. The platform
 * doubles point the application folder at that tree for the lookups that take no folder as
 * argument.
 */
#include "platform/AideHtml.h"
#include "platform/Disposition.h"
#include "platform/OutilsTiers.h"
#include "support/DoublesPlateforme.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Folders (ending with "/") and files under the root, from "a/b/" and "a/b/f" forms.
void creer(const QString& racine, const QStringList& chemins) {
    // A QVERIFY failing here returns from this helper only; the test goes on and fails on its
    // comparisons.
    for (const QString& chemin : chemins) {
        const QString complet = QDir(racine).filePath(chemin);
        if (chemin.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(complet));
            continue;
        }
        QVERIFY(QDir().mkpath(QFileInfo(complet).absolutePath()));
        QFile f(complet);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

QString sous(const QString& racine, const QString& chemin) {
    // An empty path stays an empty string, so an expected "not found" compares equal to an empty
    // result; other paths are joined to the root and cleaned.
    return chemin.isEmpty() ? QString() : QDir::cleanPath(QDir(racine).filePath(chemin));
}
} // namespace

class TestDisposition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void disposition_data();
    void disposition();
    void dossierRelatif();
    void programmeDesTests();
    void outilsTiers_data();
    void outilsTiers();
    void aide_data();
    void aide();
};

// An installation is recognised when the program sits in a bin folder whose sibling share holds a
// tavadmin folder: tools then go to lib/tavadmin, even when missing, and data to share/tavadmin;
// otherwise programme, tools and data are all the program's own folder.
void TestDisposition::disposition_data() {
    QTest::addColumn<QStringList>("arbre");
    QTest::addColumn<QString>("programme");
    QTest::addColumn<bool>("installee");
    QTest::addColumn<QString>("outils");
    QTest::addColumn<QString>("donnees");
    QTest::newRow("dossier de construction")
        << QStringList{"build/tavadmin", "build/aide/index.html", "build/tavdmp-hote"} << "build"
        << false << "build"
        << "build";
    QTest::newRow("installé dans /usr")
        << QStringList{"usr/bin/tavadmin", "usr/lib/tavadmin/tavdmp-hote",
                       "usr/share/tavadmin/aide/index.html"}
        << "usr/bin" << true << "usr/lib/tavadmin"
        << "usr/share/tavadmin";
    // The helper's folder is where it must be, even when a broken installation lacks it.
    QTest::newRow("installé sans dossier des outils")
        << QStringList{"usr/bin/tavadmin", "usr/share/tavadmin/"} << "usr/bin" << true
        << "usr/lib/tavadmin"
        << "usr/share/tavadmin";
    QTest::newRow("installé dans /usr/local")
        << QStringList{"usr/local/bin/tavadmin", "usr/local/share/tavadmin/"} << "usr/local/bin"
        << true << "usr/local/lib/tavadmin"
        << "usr/local/share/tavadmin";
    // lib/tavadmin alone is not enough: without share/tavadmin the folder counts as a build.
    QTest::newRow("share sans tavadmin")
        << QStringList{"usr/bin/tavadmin", "usr/share/", "usr/lib/tavadmin/"} << "usr/bin" << false
        << "usr/bin"
        << "usr/bin";
    // share/tavadmin must be a folder; a file of that name makes no installation.
    QTest::newRow("tavadmin est un fichier")
        << QStringList{"usr/bin/tavadmin", "usr/share/tavadmin"} << "usr/bin" << false << "usr/bin"
        << "usr/bin";
}

void TestDisposition::disposition() {
    QFETCH(QStringList, arbre);
    QFETCH(QString, programme);
    QFETCH(bool, installee);
    QFETCH(QString, outils);
    QFETCH(QString, donnees);
    QTemporaryDir racine;
    creer(racine.path(), arbre);
    const QString dossier = sous(racine.path(), programme);
    // The program's folder is returned as given, already cleaned by sous.
    const Disposition d = DispositionDe(dossier);
    QCOMPARE(d.installee, installee);
    QCOMPARE(d.programme, dossier);
    QCOMPARE(d.outils, sous(racine.path(), outils));
    QCOMPARE(d.donnees, sous(racine.path(), donnees));
}

// A relative folder would be looked at from the current one: never an installation.
void TestDisposition::dossierRelatif() {
    QTemporaryDir racine;
    creer(racine.path(), {"usr/bin/tavadmin", "usr/share/tavadmin/", "usr/lib/tavadmin/"});
    const QString avant = QDir::currentPath();
    QVERIFY(QDir::setCurrent(racine.path()));
    // Restores the current folder when the test leaves, even through a failing check, so later
    // tests do not run from the temporary tree.
    const auto retour = qScopeGuard([&] { QDir::setCurrent(avant); });
    const Disposition d = DispositionDe(QStringLiteral("usr/bin"));
    QVERIFY(!d.installee);
    // The relative folder is returned as given, not resolved against the current one.
    QCOMPARE(d.outils, QStringLiteral("usr/bin"));
    QCOMPARE(d.donnees, QStringLiteral("usr/bin"));
}

// The tests run from the build folder.
void TestDisposition::programmeDesTests() {
    // No doubles are set here, so the real application folder of the test program is used.
    const Disposition d = DispositionCourante();
    QVERIFY(!d.installee);
    QCOMPARE(d.programme, QCoreApplication::applicationDirPath());
    QCOMPARE(d.outils, d.programme);
}

// Where a vendor library or program is taken from: installed, from the installation's own
// folder only, never from the system's bin folder that holds the executable.
void TestDisposition::outilsTiers_data() {
    QTest::addColumn<QStringList>("arbre");
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("dossiers");
    QTest::addColumn<QString>("trouve");
    QTest::addColumn<QString>("chemin");
    const QStringList installation{"usr/bin/tavadmin", "usr/lib/tavadmin/tavdmp-hote",
                                   "usr/share/tavadmin/"};
    // Installed, only lib/tavadmin is searched; in a build, the program's folder first, then the
    // folder given to DefinirDossierInstalle. Trouver gives the first existing file or nothing,
    // and Chemin falls back to the name in the first folder searched.
    QTest::newRow("installé, dans son dossier")
        << (installation + QStringList{"usr/lib/tavadmin/libTavDMP.so"}) << "usr/bin"
        << QStringList{"usr/lib/tavadmin"} << "usr/lib/tavadmin/libTavDMP.so"
        << "usr/lib/tavadmin/libTavDMP.so";
    QTest::newRow("installé, à côté de l'exécutable seulement")
        << (installation + QStringList{"usr/bin/libTavDMP.so", "autre/libTavDMP.so"}) << "usr/bin"
        << QStringList{"usr/lib/tavadmin"} << QString() << "usr/lib/tavadmin/libTavDMP.so";
    QTest::newRow("construction, dans le dossier du programme")
        << QStringList{"build/libTavDMP.so", "autre/libTavDMP.so"} << "build"
        << QStringList{"build", "autre"} << "build/libTavDMP.so"
        << "build/libTavDMP.so";
    // The program's folder exists but lacks the library, so the second folder supplies it.
    QTest::newRow("construction, dans le dossier installé")
        << QStringList{"build/tavadmin", "autre/libTavDMP.so"} << "build"
        << QStringList{"build", "autre"} << "autre/libTavDMP.so"
        << "autre/libTavDMP.so";
    QTest::newRow("construction, absente")
        << QStringList{"build/tavadmin", "autre/"} << "build" << QStringList{"build", "autre"}
        << QString() << "build/libTavDMP.so";
}

void TestDisposition::outilsTiers() {
    QFETCH(QStringList, arbre);
    QFETCH(QString, programme);
    QFETCH(QStringList, dossiers);
    QFETCH(QString, trouve);
    QFETCH(QString, chemin);
    QTemporaryDir racine;
    creer(racine.path(), arbre);
    TDoublesPlateforme doubles;
    doubles.shell.dossierApplicationValeur = sous(racine.path(), programme);
    // Set before every row to the temporary autre folder, which the build rows list second.
    OutilsTiers::DefinirDossierInstalle(sous(racine.path(), QStringLiteral("autre")));
    QStringList attendus;
    for (const QString& dossier : dossiers)
        attendus << sous(racine.path(), dossier);
    QCOMPARE(OutilsTiers::Dossiers(), attendus);
    const QString nom = QStringLiteral("libTavDMP.so");
    QCOMPARE(OutilsTiers::Trouver(nom), sous(racine.path(), trouve));
    QCOMPARE(OutilsTiers::Chemin(nom), sous(racine.path(), chemin));
}

void TestDisposition::aide_data() {
    QTest::addColumn<QStringList>("arbre");
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QString>("aide");
    QTest::newRow("construction") << QStringList{"build/aide/index.html"} << "build"
                                  << "build/aide";
    QTest::newRow("installé") << QStringList{"usr/bin/tavadmin",
                                             "usr/share/tavadmin/aide/index.html"}
                              << "usr/bin"
                              << "usr/share/tavadmin/aide";
}

void TestDisposition::aide() {
    QFETCH(QStringList, arbre);
    QFETCH(QString, programme);
    QFETCH(QString, aide);
    QTemporaryDir racine;
    creer(racine.path(), arbre);
    TDoublesPlateforme doubles;
    doubles.shell.dossierApplicationValeur = sous(racine.path(), programme);
    // In a build the help is the aide folder beside the program; installed, share/tavadmin/aide.
    QCOMPARE(TAideHtml::dossierParDefaut(), sous(racine.path(), aide));
    // The page asked for resolves to index.html in that folder in both rows.
    QCOMPARE(TAideHtml(TAideHtml::dossierParDefaut()).page(41),
             sous(racine.path(), aide + QStringLiteral("/index.html")));
}

QTEST_GUILESS_MAIN(TestDisposition)
#include "tst_disposition.moc"
