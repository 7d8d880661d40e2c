// What the package installs for the desktop and the manual, checked by the tools Debian checks
// them with: the menu entry, the AppStream metadata, the manual pages of both programs.

#include "support/ProcessusTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kId = QStringLiteral("fr.corvenna.TavAdmin");

Resultat lancer(const QString& programme, const QStringList& arguments,
                const QMap<QString, QString>& variables = {}) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QTemporaryDir maison;
    env.insert(QStringLiteral("HOME"), maison.path());
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        env.insert(it.key(), it.value());
    return LancerProcessus(programme, arguments, env);
}

QString source(const QString& nom) {
    return QDir(QStringLiteral(TAVADMIN_PAQUET_SOURCE)).filePath(nom);
}

QString construit(const QString& nom) {
    return QDir(QStringLiteral(TAVADMIN_PAQUET_CONSTRUIT)).filePath(nom);
}

QString lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString executable(const QString& programme) {
    return programme == QLatin1String("tavadmin") ? QStringLiteral(TAVADMIN_EXE)
                                                  : QStringLiteral(TAVADMIN_SETUP_EXE);
}

// The option names of the usage's option lines ("  -h, --help, /?   affiche..."), without
// their values.
QSet<QString> optionsDeUsage(const QString& usage) {
    QSet<QString> noms;
    for (const QString& ligne : usage.split(QLatin1Char('\n'))) {
        if (!ligne.startsWith(QLatin1String("  -")) && !ligne.startsWith(QLatin1String("  /")))
            continue;
        const QString colonne = ligne.trimmed().section(QStringLiteral("  "), 0, 0);
        for (const QString& orthographe : colonne.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString nom =
                orthographe.trimmed().section(QRegularExpression(QStringLiteral("[= ]")), 0, 0);
            if (!nom.isEmpty())
                noms << nom;
        }
    }
    return noms;
}

// The lines of a validator's report that are neither hints nor pedantic remarks.
QStringList remarquesSerieuses(const QString& rapport, const QRegularExpression& legere) {
    QStringList serieuses;
    for (const QString& ligne : rapport.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!legere.match(ligne).hasMatch())
            serieuses << ligne;
    return serieuses;
}

} // namespace

class TestPaquet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entreeBureau();
    void metadonneesAppStream();
    void icones_data();
    void icones();
    void pageManuel_data();
    void pageManuel();
};

// desktop-file-validate accepts the entry: only hints remain (two main categories are asked
// for, Settings and System).
void TestPaquet::entreeBureau() {
    const QString fichier = source(kId + QStringLiteral(".desktop"));
    const Resultat r = lancer(QStringLiteral("desktop-file-validate"), {fichier});
    QCOMPARE(r.code, 0);
    QCOMPARE(
        remarquesSerieuses(r.sortie + r.erreurs, QRegularExpression(QStringLiteral(": hint: "))),
        QStringList());
    const QString texte = lire(fichier);
    for (const char* ligne :
         {"Name=TavAdmin", "Exec=tavadmin", "Icon=fr.corvenna.TavAdmin",
          "Categories=Settings;System;",
          "Comment=Administrer et paramétrer le cabinet et le poste de travail Salvío"})
        QVERIFY2(texte.split(QLatin1Char('\n')).contains(QString::fromUtf8(ligne)), ligne);
}

// appstreamcli validates the metadata, pedantic remarks aside; it launches the menu entry.
void TestPaquet::metadonneesAppStream() {
    const QString fichier = source(kId + QStringLiteral(".metainfo.xml"));
    const Resultat r =
        lancer(QStringLiteral("appstreamcli"),
               {QStringLiteral("validate"), QStringLiteral("--no-net"),
                QStringLiteral("--pedantic"), QStringLiteral("--no-color"), fichier});
    QCOMPARE(r.code, 0);
    QCOMPARE(remarquesSerieuses(r.sortie + r.erreurs,
                                QRegularExpression(QStringLiteral("^(P: |\\s*$|✔ Validation was "
                                                                  "successful)"))),
             QStringList());
    const QString texte = lire(fichier);
    QVERIFY(texte.contains(QStringLiteral("<id>fr.corvenna.TavAdmin</id>")));
    QVERIFY(texte.contains(QStringLiteral(
        "<launchable type=\"desktop-id\">fr.corvenna.TavAdmin.desktop</launchable>")));
    QVERIFY(texte.contains(
        QStringLiteral("<summary>Administrer et paramétrer le cabinet médical et ses "
                       "postes</summary>")));
}

void TestPaquet::icones_data() {
    QTest::addColumn<int>("taille");
    for (int taille : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", taille, taille) << taille;
}

// The icon the entry names, at every size of the hicolor theme, with its transparency.
void TestPaquet::icones() {
    QFETCH(int, taille);
    const QString fichier =
        source(QStringLiteral("icones/%1x%1/").arg(taille) + kId + QStringLiteral(".png"));
    QFile f(fichier);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(fichier));
    const QByteArray octets = f.read(26);
    QVERIFY(octets.startsWith("\x89PNG\r\n\x1a\n"));
    // The header chunk: width, height, depth 8, colour type 6 (RGBA).
    const auto entier = [&](int position) {
        return (quint8(octets[position]) << 24) | (quint8(octets[position + 1]) << 16) |
               (quint8(octets[position + 2]) << 8) | quint8(octets[position + 3]);
    };
    QCOMPARE(entier(16), taille);
    QCOMPARE(entier(20), taille);
    QCOMPARE(int(octets[24]), 8);
    QCOMPARE(int(octets[25]), 6);
}

void TestPaquet::pageManuel_data() {
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QString>("description");
    QTest::newRow("tavadmin") << "tavadmin"
                              << "tavadmin - administration et paramétrage du cabinet médical et "
                                 "du poste (Salvío)";
    QTest::newRow("tavadmin-setup")
        << "tavadmin-setup"
        << "tavadmin-setup - crée la base d'un cabinet et le poste qui s'y connecte";
}

// man reads the page without a warning, lexgrog finds its name and description, every option
// of the program's usage is in it, and the installed copy is the page compressed as Debian
// wants (gzip -9n: no name, no date).
void TestPaquet::pageManuel() {
    QFETCH(QString, programme);
    QFETCH(QString, description);
    const QString page = construit(QStringLiteral("man/") + programme + QStringLiteral(".1"));
    const QString compressee =
        construit(QStringLiteral("man/gz/") + programme + QStringLiteral(".1.gz"));
    for (const QString& fichier : {page, compressee}) {
        const Resultat r = lancer(QStringLiteral("man"),
                                  {QStringLiteral("--warnings"), QStringLiteral("-l"), fichier},
                                  {{QStringLiteral("MANWIDTH"), QStringLiteral("80")},
                                   {QStringLiteral("MAN_KEEP_FORMATTING"), QString()}});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.erreurs, QString());
        for (const char* section : {"NOM", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CODE DE RETOUR",
                                    "ENVIRONNEMENT", "FICHIERS", "EXEMPLES", "VOIR AUSSI"})
            QVERIFY2(r.sortie.contains(QRegularExpression(
                         QStringLiteral("^") + QString::fromUtf8(section) + QStringLiteral("$"),
                         QRegularExpression::MultilineOption)),
                     section);
        const Resultat lexgrog = lancer(QStringLiteral("lexgrog"), {fichier});
        QCOMPARE(lexgrog.code, 0);
        QCOMPARE(lexgrog.sortie,
                 fichier + QStringLiteral(": \"") + description + QStringLiteral("\"\n"));
    }
    // Every option the usage prints, as a word of the page.
    const Resultat texte = lancer(QStringLiteral("man"), {QStringLiteral("-l"), page},
                                  {{QStringLiteral("MANWIDTH"), QStringLiteral("80")}});
    QString lu = texte.sortie;
    lu.replace(QChar(0x2010), QLatin1Char('-')).replace(QChar(0x2212), QLatin1Char('-'));
    const Resultat usage = lancer(executable(programme), {QStringLiteral("--help")});
    QCOMPARE(usage.code, 0);
    const QSet<QString> options = optionsDeUsage(usage.sortie);
    QVERIFY(options.contains(QStringLiteral("--version")));
    for (const QString& option : options) {
        const QRegularExpression mot(QStringLiteral("(?<![\\w-])") +
                                     QRegularExpression::escape(option) +
                                     QStringLiteral("(?![\\w-])"));
        QVERIFY2(mot.match(lu).hasMatch(), qPrintable(option));
    }
    // gzip -9n: maximum compression, neither the file's name nor its date in the header.
    QFile gz(compressee);
    QVERIFY(gz.open(QIODevice::ReadOnly));
    const QByteArray entete = gz.read(10);
    QCOMPARE(entete.left(3), QByteArray("\x1f\x8b\x08"));
    QCOMPARE(int(entete[3]) & 0x08, 0);              // no name
    QCOMPARE(entete.mid(4, 4), QByteArray(4, '\0')); // no date
    QCOMPARE(int(entete[8]), 2);                     // maximum compression
    const Resultat gunzip = lancer(QStringLiteral("gzip"), {QStringLiteral("-dc"), compressee});
    QCOMPARE(gunzip.sortie, lire(page));
}

QTEST_GUILESS_MAIN(TestPaquet)
#include "tst_paquet.moc"
