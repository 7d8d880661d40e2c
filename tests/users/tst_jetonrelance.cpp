// The token that hands the login over to the elevated instance: single use, short-lived, for
// one user code, in a folder private to the system user.

#include "platform/Plateforme.h"
#include "support/DoublesPlateforme.h"
#include "users/CJetonRelance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestJetonRelance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void unSeulUsage();
    void validite_data();
    void validite();
    void droitsDuDossierEtDuFichier();
    void fichierTropOuvertRefuse();
    void identifiantsInvalides_data();
    void identifiantsInvalides();
    void contenuMalForme_data();
    void contenuMalForme();
    void argument_data();
    void argument();
    void expiresPurges();
    void suppressionImpossible_data();
    void suppressionImpossible();
    void abandon();

private:
    // The token itself is the file name inside the token folder, which is why
    // identifiantsInvalides checks that path-like and odd strings are refused.
    QString chemin(const QString& jeton) const { return TCJetonRelance::Dossier() + '/' + jeton; }
    // A fresh temporary folder per test, set as XDG_RUNTIME_DIR, so tokens never carry over from
    // one test to the next.
    std::unique_ptr<QTemporaryDir> m_runtime;
    // Holds the previous XDG_RUNTIME_DIR so cleanup can put it back.
    QByteArray m_ancienRuntime;
    // Fixed clock installed in Plateforme, so expiry is measured in seconds the test advances by
    // hand.
    THorlogeFixe m_horloge;
};

void TestJetonRelance::init() {
    m_runtime = std::make_unique<QTemporaryDir>();
    m_ancienRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    m_horloge.definir(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    Plateforme::definirHorloge(&m_horloge);
}

void TestJetonRelance::cleanup() {
    // The clock is uninstalled before m_horloge can be reused, then the environment is restored,
    // then the folder is removed.
    Plateforme::definirHorloge(nullptr);
    qputenv("XDG_RUNTIME_DIR", m_ancienRuntime);
    m_runtime.reset();
}

void TestJetonRelance::unSeulUsage() {
    const QString jeton = TCJetonRelance::Creer(7);
    // 32 characters. Shorter strings ("abc") are refused on consumption.
    QCOMPARE(jeton.size(), 32);
    QVERIFY(QFile::exists(chemin(jeton)));
    QVERIFY(TCJetonRelance::Consommer(jeton, 7));
    QVERIFY(!QFile::exists(chemin(jeton)));
    // The first Consommer removed the file, so a second use fails.
    QVERIFY(!TCJetonRelance::Consommer(jeton, 7));
    // Two tokens are never the same.
    QVERIFY(TCJetonRelance::Creer(7) != TCJetonRelance::Creer(7));
}

void TestJetonRelance::validite_data() {
    QTest::addColumn<int>("codeCree");
    QTest::addColumn<int>("codeDemande");
    QTest::addColumn<int>("secondes");
    QTest::addColumn<bool>("accepte");
    QTest::newRow("aussitôt") << 7 << 7 << 0 << true;
    // The boundary is inclusive: 120 seconds is accepted and 121 is refused.
    QTest::newRow("avant l'expiration") << 7 << 7 << 120 << true;
    QTest::newRow("expiré") << 7 << 7 << 121 << false;
    QTest::newRow("bien plus tard") << 7 << 7 << 3600 << false;
    QTest::newRow("autre utilisateur") << 7 << 8 << 0 << false;
    // A requested user code of 0 never matches, even right after creation.
    QTest::newRow("code nul") << 7 << 0 << 0 << false;
}

void TestJetonRelance::validite() {
    QFETCH(int, codeCree);
    QFETCH(int, codeDemande);
    QFETCH(int, secondes);
    QFETCH(bool, accepte);
    const QString jeton = TCJetonRelance::Creer(codeCree);
    QVERIFY(!jeton.isEmpty());
    m_horloge.avancer(secondes);
    QCOMPARE(TCJetonRelance::Consommer(jeton, codeDemande), accepte);
    // Used up whatever the answer: a refused token does not serve again.
    QVERIFY(!TCJetonRelance::Consommer(jeton, codeCree));
}

void TestJetonRelance::droitsDuDossierEtDuFichier() {
    // A folder left open by someone is closed again before use.
    const QString dossier = m_runtime->path() + QStringLiteral("/tavadmin");
    // The folder is created beforehand with mode 0755. Creer must tighten it to 0700, and the
    // token file comes out as 0600.
    QVERIFY(QDir().mkpath(dossier));
    ::chmod(QFile::encodeName(dossier).constData(), 0755);
    const QString jeton = TCJetonRelance::Creer(3);
    QCOMPARE(TCJetonRelance::Dossier(), dossier);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(dossier).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(::stat(QFile::encodeName(chemin(jeton)).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void TestJetonRelance::fichierTropOuvertRefuse() {
    const QString jeton = TCJetonRelance::Creer(3);
    ::chmod(QFile::encodeName(chemin(jeton)).constData(), 0644);
    QVERIFY(!TCJetonRelance::Consommer(jeton, 3));
    QVERIFY(!QFile::exists(chemin(jeton)));
}

void TestJetonRelance::identifiantsInvalides_data() {
    QTest::addColumn<QString>("jeton");
    QTest::newRow("vide") << QString();
    QTest::newRow("chemin") << QStringLiteral("../../../../etc/passwd");
    QTest::newRow("court") << QStringLiteral("abc");
    // Thirty-two characters, but 'z' is outside the characters a token may hold.
    QTest::newRow("caractères") << QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
}

void TestJetonRelance::identifiantsInvalides() {
    QFETCH(QString, jeton);
    QVERIFY(!TCJetonRelance::Consommer(jeton, 1));
}

void TestJetonRelance::contenuMalForme_data() {
    QTest::addColumn<QByteArray>("contenu");
    QTest::newRow("vide") << QByteArray();
    // The rows cover a missing "TAVADMIN-JETON 1" header line, an unreadable code=, a missing
    // expire= line, and raw zero bytes.
    QTest::newRow("sans entête") << QByteArray("code=3\nexpire=99999999999999\n");
    QTest::newRow("code illisible")
        << QByteArray("TAVADMIN-JETON 1\ncode=x\nexpire=99999999999999\n");
    QTest::newRow("sans expiration") << QByteArray("TAVADMIN-JETON 1\ncode=3\n");
    QTest::newRow("binaire") << QByteArray(200, '\0');
}

// A file placed in the folder by hand is refused without harm.
void TestJetonRelance::contenuMalForme() {
    QFETCH(QByteArray, contenu);
    // A well-formed identifier, so only the content is at fault.
    const QString jeton = QStringLiteral("0123456789abcdef0123456789abcdef");
    QFile f(chemin(jeton));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenu);
    f.close();
    // Owner-only permissions rule out the refusal seen in fichierTropOuvertRefuse, so it comes
    // from the content.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!TCJetonRelance::Consommer(jeton, 3));
    QVERIFY(!f.exists());
}

void TestJetonRelance::argument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("jeton");
    QTest::newRow("absent") << QStringList{QStringLiteral("-uacmode"), QStringLiteral("-user=3")}
                            << QString();
    QTest::newRow("présent") << QStringList{QStringLiteral("-user=3"),
                                            QStringLiteral(
                                                "-jeton=00ff00ff00ff00ff00ff00ff00ff00ff")}
                             << QStringLiteral("00ff00ff00ff00ff00ff00ff00ff00ff");
    // The option name and the value are both read without regard to case, and the token is
    // returned in lower case.
    QTest::newRow("majuscules") << QStringList{QStringLiteral(
                                       "-JETON=00FF00FF00FF00FF00FF00FF00FF00FF")}
                                << QStringLiteral("00ff00ff00ff00ff00ff00ff00ff00ff");
}

void TestJetonRelance::argument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, jeton);
    QCOMPARE(TCJetonRelance::LireArgument(arguments), jeton);
    // What the relaunch hands over is read back by the child.
    const QString a = TCJetonRelance::Argument(5);
    QVERIFY(a.startsWith(QStringLiteral("-jeton=")));
    // The handed-over argument carries only the token. The user code travels in the token file,
    // and the child must present it again (5 here).
    QVERIFY(!a.toLower().contains(QStringLiteral("-user")));
    QVERIFY(TCJetonRelance::Consommer(TCJetonRelance::LireArgument({a}), 5));
}

void TestJetonRelance::expiresPurges() {
    const QString ancien = TCJetonRelance::Creer(4);
    // 600 seconds is well past the 120-second lifetime, so the next Creer purges the older file.
    m_horloge.avancer(600);
    const QString recent = TCJetonRelance::Creer(4);
    QVERIFY(!QFile::exists(chemin(ancien)));
    QVERIFY(QFile::exists(chemin(recent)));
}

void TestJetonRelance::suppressionImpossible_data() {
    QTest::addColumn<bool>("echec");
    QTest::newRow("supprimé") << false;
    QTest::newRow("impossible à supprimer") << true;
}

// A token whose file stays could serve a second time: it is refused.
void TestJetonRelance::suppressionImpossible() {
    QFETCH(bool, echec);
    TDoublesPlateforme doubles;
    Plateforme::definirHorloge(&m_horloge);
    // With deletion made to fail, Consommer returns false and the file stays on disk.
    doubles.shell.echecSuppression = echec;
    const QString jeton = TCJetonRelance::Creer(7);
    QVERIFY(!jeton.isEmpty());
    QCOMPARE(TCJetonRelance::Consommer(jeton, 7), !echec);
    QCOMPARE(QFile::exists(chemin(jeton)), echec);
}

void TestJetonRelance::abandon() {
    const QString argument = TCJetonRelance::Argument(7);
    const QString jeton = TCJetonRelance::LireArgument({argument});
    QVERIFY(QFile::exists(chemin(jeton)));
    // Abandonner takes the whole "-jeton=" argument, removes its file, and leaves the token
    // unusable.
    TCJetonRelance::Abandonner(argument);
    QVERIFY(!QFile::exists(chemin(jeton)));
    QVERIFY(!TCJetonRelance::Consommer(jeton, 7));
}

// No widget is created, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestJetonRelance)
#include "tst_jetonrelance.moc"
