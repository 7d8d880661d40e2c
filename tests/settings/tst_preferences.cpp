// Preferences of the practice and of the user, the mail-password scrambler, the journal-clearing
// code, the consultation steps page's data, and the station's secret settings.

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "settings/CBrouilleur.h"
#include "settings/CCodeJournal.h"
#include "settings/CEtape.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "settings/CPreferences.h"
#include "settings/CReglagesSecrets.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "users/CMedecin.h"

#include <QMessageAuthenticationCode>
#include <QtTest>

#include <set>

namespace {
// Qt Test suite for the password scrambler, the journal code, the station's secret settings and
// the practice-wide, personal and consultation-step preferences stored in OPT_PARAM_MEDECIN. The
// scrambler, journal code and port parsing tests call pure functions. The database tests run once
// per backend row, and each first calls ouvrir. It seeds a doctor once per backend, builds fresh
// platform doubles and a test context, deletes the option rows these pages write and opens a
// session. cleanup destroys the context and doubles after each run, so only the database contents
// and m_demoChargee outlive a test, and lignes reads rows back to check what Sauver stored.
const QString kCle = ReglagesSecrets::CleBrouillageDefaut;
// HMAC secret for the journal code tests; codeJournalCalcul recomputes the expected digits from
// it, so its value is not significant as long as it is non-empty.
const QString kSecret = QStringLiteral("secret-de-test");
// Station options key path; ouvrir creates it in the local hive, and reglagesSecrets writes values
// under it to override the built-in secrets.
const QString kStation = QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale");
} // namespace

// Every private slot is a test function that QTest runs in declaration order, and a slot ending in
// _data fills the row table of the slot with the same name.
class TestPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Called by QTest after every test function run, so each database test gets a fresh context
    // from ouvrir.
    void cleanup();
    // Runs once after all tests and releases the per-backend connections.
    void cleanupTestCase();

    void brouilleurAllerRetour_data();
    void brouilleurAllerRetour();
    void brouilleurDeuxTextes();
    void brouilleurForme();
    void brouilleurCleInvalide_data();
    void brouilleurCleInvalide();
    void brouilleurImpair();

    void codeJournalAnalyse_data();
    void codeJournalAnalyse();
    void codeJournalCalcul();
    void codeJournalImpression_data();
    void codeJournalImpression();

    void reglagesSecrets();

    // Like the other one-line _data slots, BasesTest::ajouterDonnees must supply the "base" column
    // that ouvrir reads with QFETCH.
    void generalesChargement_data() { BasesTest::ajouterDonnees(); }
    void generalesChargement();
    void generalesSauvegarde_data() { BasesTest::ajouterDonnees(); }
    void generalesSauvegarde();
    void generalesRaz_data() { BasesTest::ajouterDonnees(); }
    void generalesRaz();
    void nettoyageJournal_data() { BasesTest::ajouterDonnees(); }
    void nettoyageJournal();

    void personnellesAllerRetour_data() { BasesTest::ajouterDonnees(); }
    void personnellesAllerRetour();
    // These rows are built by hand so each backend can be crossed with several port cases; the
    // first column is still "base", which ouvrir fetches.
    void personnellesPort_data();
    void personnellesPort();
    void personnellesCleInvalide_data();
    void personnellesCleInvalide();
    void memos_data();
    void memos();

    void deroulementSansLigne_data() { BasesTest::ajouterDonnees(); }
    void deroulementSansLigne();
    void deroulementHorsIntervalle_data() { BasesTest::ajouterDonnees(); }
    void deroulementHorsIntervalle();

private:
    // The row's backend with one doctor, whose session is open.
    bool ouvrir();
    // valeur_num / valeur_chaine of the rows (code_medecin, mnemonique).
    QList<QVariantList> lignes(int medecin, const QString& mnemonique);
    // User code of the session ouvrir opened; personal rows use it as code_medecin, while
    // practice-wide rows use -1.
    int code() const { return m_ctx->contexte().CodeUtilisateurCourant(); }

    // connexion(base) returns null for a backend that cannot be reached; ouvrir then returns false
    // and the test body returns early without checking anything.
    TBasesParBackend m_bases;
    // The seed rows use fixed keys (group 1, doctor 10), so they are inserted only on the first
    // test run against each backend.
    std::set<QString> m_demoChargee; // backends given their doctor
    // Replaced on every ouvrir and reset by cleanup; holds the registry double in which the
    // station key lives.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    // Built on the backend connection in ouvrir; cleanup destroys it before the doubles.
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestPreferences::cleanup() {
    m_ctx.reset();
    m_plateforme.reset();
}

void TestPreferences::cleanupTestCase() {
    m_bases.clear();
}

// Returns false both when the backend is unavailable and when the session fails to open; callers
// then return without failing.
bool TestPreferences::ouvrir() {
    QFETCH(QString, base);
    // Null when the row's backend is not available.
    TCConnexion* connexion = m_bases.connexion(base);
    if (!connexion)
        return false;
    if (!m_demoChargee.count(base)) {
        // A doctors' group and one doctor: what a session needs.
        connexion->Execute(QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, "
                                          "est_medecin, ordre, inactif) VALUES (1, :l, -1, 1, 0)"),
                           false, {{QStringLiteral("l"), QStringLiteral("Médecins")}});
        // Booleans in these tables use -1 for true and 0 for false, as the saved-preference checks
        // below show.
        connexion->Execute(QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, "
                                          "code_groupe, mot_passe_medecin, est_medecin, inactif) "
                                          "VALUES (10, :n, :p, 1, :m, -1, 0)"),
                           false,
                           {{QStringLiteral("n"), QStringLiteral("Martin")},
                            {QStringLiteral("p"), QStringLiteral("Anne")},
                            {QStringLiteral("m"), QStringLiteral("Abc d")}});
        // Recorded only after both inserts ran, so later tests on this backend skip the seeding.
        m_demoChargee.insert(base);
    }
    // Fresh doubles for every test, so registry values written by one test never leak into the
    // next.
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    // A station whose options key exists, as after a first run.
    m_plateforme->registre.creerCle(Ruche::Local, kStation);
    // Created after the station key exists and before the option rows are deleted.
    m_ctx = std::make_unique<TContexteTest>(*connexion);
    // Each test starts from the demo's options without the ones these pages write.
    connexion->Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN WHERE mnemonique IN "
                                      "('CONSULT_SAMEDAY','VERSION_CCAM','JRN_INTERVANO',"
                                      "'JRN_INTERVALL','INC_QCM_INDEX','PARAM_EXTRAIT',"
                                      "'EMAIL_PORT','EMAIL_PWD','EMAIL_HOST','EtapesConsultation',"
                                      "'NTO_CONSULTATION','NTO_ORDONNANCE','NTO_SYNTHESE',"
                                      "'FT_PRINTAUTOPDF','PMSI_ACTIVITE')"),
                       false);
    // Called last, after the deletion, so the session starts without any of the cleared options.
    return OuvrirSessionDemo(m_ctx->contexte());
}

// Returns one [valeur_num, valeur_chaine] pair per matching row, with a null number read as 0 and
// a null string as an empty QString. Comparing the result to a one-element list therefore also
// checks that exactly one row exists. A failed query gives an empty list, which looks the same as
// no rows.
QList<QVariantList> TestPreferences::lignes(int medecin, const QString& mnemonique) {
    QList<QVariantList> r;
    std::unique_ptr<TCRecordSet> rs;
    if (!m_ctx->contexte().Connexion().OpenRecordSet(
            QStringLiteral("SELECT valeur_num, valeur_chaine FROM OPT_PARAM_MEDECIN WHERE "
                           "code_medecin = :m AND mnemonique = :n"),
            rs, 0, {{QStringLiteral("m"), medecin}, {QStringLiteral("n"), mnemonique}}))
        return r;
    for (; !rs->Eof(); rs->Next())
        r.append({rs->AsIntegerOu(QStringLiteral("valeur_num"), 0),
                  rs->AsStringOu(QStringLiteral("valeur_chaine"))});
    return r;
}

// --- Scrambler --------------------------------------------------------------------------------

void TestPreferences::brouilleurAllerRetour_data() {
    // Rows cover an empty text, non-ASCII characters, punctuation that needs escaping in other
    // formats, and a 200-character text.
    QTest::addColumn<QString>("texte");
    QTest::newRow("simple") << QStringLiteral("motdepasse");
    QTest::newRow("vide") << QString();
    QTest::newRow("accents") << QStringLiteral("Été à 20€ ç");
    QTest::newRow("signes") << QStringLiteral("a+b/c=d'e\"f;g%h\\i");
    QTest::newRow("long") << QString(200, QLatin1Char('z'));
}

void TestPreferences::brouilleurAllerRetour() {
    QFETCH(QString, texte);
    // Scrambling draws random fillers, so twenty runs exercise different filler layouts on the
    // same text.
    for (int i = 0; i < 20; ++i) {
        const QString brouille = Brouilleur::Brouiller(texte, kCle);
        // Even an empty text scrambles to a non-empty string, as the "vide" row checks.
        QVERIFY(!brouille.isEmpty());
        QCOMPARE(Brouilleur::Debrouiller(brouille, kCle), texte);
    }
}

// Scrambling the same text twice must give different outputs that both decode back to the text.
void TestPreferences::brouilleurDeuxTextes() {
    const QString a = Brouilleur::Brouiller(QStringLiteral("secret"), kCle);
    QString b = Brouilleur::Brouiller(QStringLiteral("secret"), kCle);
    // Two runs may by chance draw the same fillers: a third one settles it.
    if (a == b)
        b = Brouilleur::Brouiller(QStringLiteral("secret"), kCle);
    // Fails only if the first result matches both of the other two.
    QVERIFY(a != b);
    QCOMPARE(Brouilleur::Debrouiller(a, kCle), QStringLiteral("secret"));
    QCOMPARE(Brouilleur::Debrouiller(b, kCle), QStringLiteral("secret"));
}

void TestPreferences::brouilleurForme() {
    // Without fillers, "A" (0x41) gives the table character 1, then (turned once) character 4.
    const QString cle = QStringLiteral("0123456789abcdef");
    // For "A", the two key characters kept from the output must be "1" then "3".
    const QString brouille = Brouilleur::Brouiller(QStringLiteral("A"), cle, 0, 1);
    QString codes;
    for (QChar c : brouille)
        if (cle.contains(c))
            codes.append(c);
    // Only key characters survive the filter, in their order, because fillers are taken from the
    // alphabet outside the key.
    QCOMPARE(codes, QStringLiteral("13"));
    // The other characters are fillers: alphabet characters outside the key.
    for (QChar c : brouille)
        QVERIFY(cle.contains(c) ||
                QStringLiteral("ghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/").contains(c));
    // The bare coded characters decode without any fillers, so the fillers play no part in
    // decoding.
    QCOMPARE(Brouilleur::Debrouiller(QStringLiteral("13"), cle), QStringLiteral("A"));
}

void TestPreferences::brouilleurCleInvalide_data() {
    // A valid key has exactly 16 distinct characters from digits, unaccented letters, "+" and "/".
    // The rows break this rule by having 15 or 17 characters, a repeated "a", a "-" and an empty
    // key.
    QTest::addColumn<QString>("cle");
    QTest::newRow("courte") << QStringLiteral("0123456789abcde");
    QTest::newRow("longue") << QStringLiteral("0123456789abcdefg");
    QTest::newRow("répétée") << QStringLiteral("0123456789abcdea");
    QTest::newRow("hors alphabet") << QStringLiteral("0123456789abcde-");
    QTest::newRow("vide") << QString();
}

void TestPreferences::brouilleurCleInvalide() {
    QFETCH(QString, cle);
    QVERIFY(!Brouilleur::CleValide(cle));
    // With an invalid key, scrambling returns an empty string.
    QCOMPARE(Brouilleur::Brouiller(QStringLiteral("x"), cle), QString());
    // Decoding with an invalid key returns a single U+0001 character, which differs from the empty
    // string that a decoded empty password gives.
    QCOMPARE(Brouilleur::Debrouiller(QStringLiteral("abcd"), cle), QString(QChar(1)));
}

void TestPreferences::brouilleurImpair() {
    const QString cle = QStringLiteral("0123456789abcdef");
    // Dropping the filler "z" leaves "131", an odd count, while "A" takes a pair of key
    // characters, so decoding fails with the same U+0001 result.
    QCOMPARE(Brouilleur::Debrouiller(QStringLiteral("13z1"), cle), QString(QChar(1)));
}

// --- Journal code -----------------------------------------------------------------------------

void TestPreferences::codeJournalAnalyse_data() {
    // Only the first character sets the type, as its alphabet position: C gives 3 and Z gives 26.
    // Further capitals are skipped, so "CDE123456" still gives type 3 with control "123456". A
    // lowercase letter, a digit or an accented capital gives type 0.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("controle");
    QTest::newRow("simple") << "C123456" << 3 << "123456";
    QTest::newRow("plusieurs majuscules") << "CDE123456" << 3 << "123456";
    QTest::newRow("Z") << "Z000001" << 26 << "000001";
    QTest::newRow("minuscule") << "c123456" << 0 << "";
    QTest::newRow("chiffre") << "1234567" << 0 << "";
    QTest::newRow("accent") << "É123456" << 0 << "";
}

void TestPreferences::codeJournalAnalyse() {
    QFETCH(QString, code);
    QFETCH(int, type);
    QFETCH(QString, controle);
    const CodeJournal::TCodeSaisi s = CodeJournal::Analyser(code);
    QCOMPARE(s.type, type);
    // For type 0 the control part is not checked.
    if (type)
        QCOMPARE(s.controle, controle);
}

void TestPreferences::codeJournalCalcul() {
    // A fixed date keeps the expected digits reproducible.
    const QDate jour(2024, 3, 15);
    const QString code = CodeJournal::Code(jour, 3, kSecret);
    QCOMPARE(code.size(), 7);
    QCOMPARE(code.at(0), QLatin1Char('C'));
    // The check digits are HMAC-SHA-256("2024-03-15:3") under the secret, truncated as one-time
    // password generators do (RFC 4226).
    const QByteArray h = QMessageAuthenticationCode::hash("2024-03-15:3", kSecret.toUtf8(),
                                                          QCryptographicHash::Sha256);
    // Dynamic truncation: the low four bits of the last byte of the 32-byte digest pick an offset.
    // If that byte were 0x9a, the offset would be 10 and bytes 10 to 13 would be used.
    const int o = h.at(31) & 0x0f;
    // The four bytes from the offset are read big-endian with the top bit cleared, giving a value
    // below 2^31.
    const quint32 v = (quint32(uchar(h[o]) & 0x7f) << 24) | (quint32(uchar(h[o + 1])) << 16) |
                      (quint32(uchar(h[o + 2])) << 8) | quint32(uchar(h[o + 3]));
    // Reduced modulo 1,000,000 and zero-padded to six digits; the code is the type letter followed
    // by these six digits.
    QCOMPARE(code.mid(1), QStringLiteral("%1").arg(v % 1000000, 6, 10, QLatin1Char('0')));
    // The date, the type and the secret each change the result; for the type only the digits are
    // compared, since the letter differs anyway.
    QVERIFY(CodeJournal::Code(jour.addDays(1), 3, kSecret) != code);
    QVERIFY(CodeJournal::Code(jour, 4, kSecret).mid(1) != code.mid(1));
    QVERIFY(CodeJournal::Code(jour, 3, QStringLiteral("autre")) != code);
    // An empty secret and a type outside 1 to 26 both give an empty code rather than a code.
    QCOMPARE(CodeJournal::Code(jour, 3, QString()), QString());
    QCOMPARE(CodeJournal::Code(jour, 27, kSecret), QString());
    // The six digits after the letter must match PartieControle for the same date, type and
    // secret.
    QVERIFY(
        CodeJournal::ControleValide(code.mid(1), CodeJournal::PartieControle(jour, 3, kSecret)));
    // Two empty strings are rejected even though they are equal.
    QVERIFY(!CodeJournal::ControleValide(QString(), QString()));
}

void TestPreferences::codeJournalImpression_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("sortie");
    QTest::addColumn<int>("type");
    // The argument is one letter in either case ("c" gives 3) or a number from 1 to 26. On success
    // the exit status is 0; "0", "27" and the two-letter "CD" return 2 with a message on the error
    // stream.
    QTest::newRow("lettre") << "c" << 0 << 3;
    QTest::newRow("nombre") << "3" << 0 << 3;
    QTest::newRow("Z") << "Z" << 0 << 26;
    QTest::newRow("zéro") << "0" << 2 << 0;
    QTest::newRow("27") << "27" << 2 << 0;
    QTest::newRow("mot") << "CD" << 2 << 0;
}

void TestPreferences::codeJournalImpression() {
    QFETCH(QString, argument);
    QFETCH(int, sortie);
    QFETCH(int, type);
    // The expected code uses the clock double's date and the default journal secret, since these
    // fresh doubles set no station value.
    TDoublesPlateforme doubles;
    QString texte, erreurs;
    QTextStream s(&texte), e(&erreurs);
    QCOMPARE(ImprimerCodeJournal(argument, s, e), sortie);
    if (sortie == 0) {
        QCOMPARE(texte, CodeJournal::Code(doubles.horloge.maintenant().date(), type,
                                          ReglagesSecrets::SecretJournalDefaut) +
                            QLatin1Char('\n'));
        QVERIFY(erreurs.isEmpty());
    } else {
        QVERIFY(texte.isEmpty());
        QCOMPARE(erreurs, QStringLiteral("Type d'élément du journal invalide : « %1 » (une lettre "
                                         "de A à Z ou un nombre de 1 à 26).\n")
                              .arg(argument));
    }
}

// --- Station secrets --------------------------------------------------------------------------

void TestPreferences::reglagesSecrets() {
    TDoublesPlateforme doubles;
    // Default options read the station key from the local hive, where nothing is set yet.
    TCLocaleOption options;
    // No station key: the former built-in values.
    QCOMPARE(ReglagesSecrets::CleBrouillage(options), QStringLiteral("K7oS1pJn3Fn+Al7W"));
    QCOMPARE(ReglagesSecrets::PhraseTache(options), QStringLiteral("salvio6"));
    QCOMPARE(ReglagesSecrets::SecretJournal(options), ReglagesSecrets::SecretJournalDefaut);
    // The default key passes the key rule, so scrambling works on a station that sets nothing.
    QVERIFY(Brouilleur::CleValide(ReglagesSecrets::CleBrouillageDefaut));
    // A value of the station key wins; an empty one stays empty.
    doubles.registre.definirChaine(Ruche::Local, kStation, QStringLiteral("PhraseTacheEmpreintes"),
                                   QStringLiteral("autre12"));
    doubles.registre.definirChaine(Ruche::Local, kStation, QStringLiteral("SecretNettoyageJournal"),
                                   QString());
    // A value that is present replaces the default. An empty value also counts as present, so the
    // journal secret becomes empty rather than falling back.
    QCOMPARE(ReglagesSecrets::PhraseTache(options), QStringLiteral("autre12"));
    QCOMPARE(ReglagesSecrets::SecretJournal(options), QString());
    // The key was not set, so it keeps its default.
    QCOMPARE(ReglagesSecrets::CleBrouillage(options), ReglagesSecrets::CleBrouillageDefaut);
    // With "cnxregmode" the station key is in the user hive.
    options.ModeRegistre = 0;
    // The local value set above is no longer seen here, so the default comes back.
    QCOMPARE(ReglagesSecrets::PhraseTache(options), QStringLiteral("salvio6"));
}

// --- Practice-wide preferences ----------------------------------------------------------------

void TestPreferences::generalesChargement() {
    if (!ouvrir())
        return;
    // Built on the practice-wide options; Charger fills the fields from rows with code_medecin -1.
    TCPreferencesGenerales p(m_ctx->contexte().GlobaleOption());
    QVERIFY(p.Charger());
    // A missing row is created with its default when read.
    QCOMPARE(lignes(-1, QStringLiteral("CONSULT_SAMEDAY")), (QList<QVariantList>{{0, QString()}}));
    // These are the values loaded after ouvrir deleted every row this page reads.
    QVERIFY(!p.consultMemeUtilisateur);
    QVERIFY(p.consultMemeDate);
    QCOMPARE(p.commentaireExtraction, QStringLiteral("commentaire ..."));
    QVERIFY(!p.parametrageExtrait);
    QCOMPARE(p.incidenceQcm, 0);
}

void TestPreferences::generalesSauvegarde() {
    if (!ouvrir())
        return;
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // Rows inserted before Charger, so the loaded fields come from them: PARAM_EXTRAIT -1 with its
    // comment, and CONSULT_SAMEDAY 1.
    InsererOptionTest(cnx, 990001, -1, QStringLiteral("PARAM_EXTRAIT"), -1,
                      QStringLiteral("export du 3"));
    InsererOptionTest(cnx, 990002, -1, QStringLiteral("CONSULT_SAMEDAY"), 1, QVariant());
    TCPreferencesGenerales p(m_ctx->contexte().GlobaleOption());
    QVERIFY(p.Charger());
    QVERIFY(p.parametrageExtrait);
    QCOMPARE(p.commentaireExtraction, QStringLiteral("export du 3"));
    QVERIFY(p.consultMemeUtilisateur);
    // Every field is changed before one save, so each row below checks one mapping.
    p.versionCcam1 = true;
    p.journalComplet = true;
    p.journalAnomalies = false;
    p.incidenceQcm = -1;
    p.commentaireExtraction = QStringLiteral("gardé ?");
    p.parametrageExtrait = false;
    p.consultMemeUtilisateur = false;
    QVERIFY(p.Sauver(false));
    // versionCcam1 true is stored as 10. The journal box and parametrageExtrait store -1 or 0, and
    // incidenceQcm -1 is stored as is. With parametrageExtrait off, the comment "gardé ?" is not
    // kept and valeur_chaine is empty.
    QCOMPARE(lignes(-1, QStringLiteral("VERSION_CCAM")), (QList<QVariantList>{{10, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("JRN_INTERVALL")), (QList<QVariantList>{{-1, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("JRN_INTERVANO")), (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("INC_QCM_INDEX")), (QList<QVariantList>{{-1, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("PARAM_EXTRAIT")), (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("CONSULT_SAMEDAY")), (QList<QVariantList>{{0, QString()}}));
    // The other box, independently.
    p.journalComplet = false;
    p.journalAnomalies = true;
    p.parametrageExtrait = true;
    p.commentaireExtraction = QStringLiteral("export du 4");
    QVERIFY(p.Sauver(false));
    // Each journal box has its own row, and with parametrageExtrait on, the comment is stored in
    // valeur_chaine.
    QCOMPARE(lignes(-1, QStringLiteral("JRN_INTERVALL")), (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("JRN_INTERVANO")), (QList<QVariantList>{{-1, QString()}}));
    QCOMPARE(lignes(-1, QStringLiteral("PARAM_EXTRAIT")),
             (QList<QVariantList>{{-1, QStringLiteral("export du 4")}}));
}

void TestPreferences::generalesRaz() {
    if (!ouvrir())
        return;
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // INC_QCM_INDEX rows are added for the practice (-1) and for the user, plus an unrelated
    // EMAIL_PORT row.
    InsererOptionTest(cnx, 990003, -1, QStringLiteral("INC_QCM_INDEX"), -1, QVariant());
    InsererOptionTest(cnx, 990004, code(), QStringLiteral("INC_QCM_INDEX"), -1, QVariant());
    InsererOptionTest(cnx, 990005, code(), QStringLiteral("EMAIL_PORT"), 587, QVariant());
    // Deletes INC_QCM_INDEX for every code_medecin, practice and user alike, and leaves other
    // mnemonics alone.
    TCPreferencesGenerales::SupprimerIncidenceQcm(cnx);
    QVERIFY(lignes(-1, QStringLiteral("INC_QCM_INDEX")).isEmpty());
    QVERIFY(lignes(code(), QStringLiteral("INC_QCM_INDEX")).isEmpty());
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PORT")), (QList<QVariantList>{{587, QString()}}));
}

void TestPreferences::nettoyageJournal() {
    if (!ouvrir())
        return;
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // Emptied first so that only the rows below are left to count.
    cnx.Execute(QStringLiteral("DELETE FROM WRK_JOURNAL"), false);
    // Inserts codes 9001 to 9005: odd i gets type 3 and even i gets type 4, so 9001, 9003 and 9005
    // are type 3.
    for (int i = 1; i <= 5; ++i)
        cnx.Execute(QStringLiteral("INSERT INTO WRK_JOURNAL (code_journal, type_element, "
                                   "descriptif) VALUES (:c, :t, :d)"),
                    false,
                    {{QStringLiteral("c"), 9000 + i},
                     {QStringLiteral("t"), i % 2 ? 3 : 4},
                     {QStringLiteral("d"), QStringLiteral("ligne %1").arg(i)}});
    // Removes the type-3 rows, leaving only 9002 and 9004 with type 4.
    QVERIFY(CodeJournal::Nettoyer(cnx, 3));
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSet(QStringLiteral("SELECT code_journal, type_element FROM WRK_JOURNAL "
                                             "ORDER BY code_journal"),
                              rs));
    QList<QVariantList> restes;
    for (; !rs->Eof(); rs->Next())
        restes.append({rs->AsInteger(QStringLiteral("code_journal")),
                       rs->AsInteger(QStringLiteral("type_element"))});
    QCOMPARE(restes, (QList<QVariantList>{{9002, 4}, {9004, 4}}));
    // Nettoyer must report no error message; value(0) gives an empty text when the list is empty,
    // so the message is safe to build.
    QVERIFY2(m_ctx->messages().erreurs.isEmpty(),
             qPrintable(m_ctx->messages().erreurs.value(0).texte));
}

// --- Personal preferences ---------------------------------------------------------------------

void TestPreferences::personnellesAllerRetour() {
    if (!ouvrir())
        return;
    TCUtilisateur& u = *m_ctx->contexte().UtilisateurCourant();
    {
        // With no stored rows, Charger gives port "25", an empty password and PMSI activity 1.
        TCPreferencesUtilisateur p(u, kCle);
        QVERIFY(p.Charger());
        QCOMPARE(p.mailPort, QStringLiteral("25"));
        QCOMPARE(p.mailMotDePasse, QString());
        QCOMPARE(p.pmsiActivite, 1);
        // Saving trims the port and host. It also trims the password and reduces each run of inner
        // spaces to one, so "  mot  de passe " becomes "mot de passe".
        p.mailPort = QStringLiteral(" 587 ");
        p.mailMotDePasse = QStringLiteral("  mot  de passe ");
        p.mailSmtp = QStringLiteral("  smtp.exemple.fr ");
        p.mailMethode = 1; // MAPI: the server settings are kept all the same
        p.pmsiActivite = 4;
        p.ftImpressionAutoPdf = true;
        QVERIFY(p.Sauver(false));
    }
    // The port is stored as a number in valeur_num and the host as text in valeur_chaine.
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PORT")), (QList<QVariantList>{{587, QString()}}));
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_HOST")),
             (QList<QVariantList>{{0, QStringLiteral("smtp.exemple.fr")}}));
    QCOMPARE(lignes(code(), QStringLiteral("PMSI_ACTIVITE")),
             (QList<QVariantList>{{4, QString()}}));
    QCOMPARE(lignes(code(), QStringLiteral("FT_PRINTAUTOPDF")),
             (QList<QVariantList>{{-1, QString()}}));
    // The password has one row, scrambled into valeur_chaine with the key given to the
    // constructor.
    const QList<QVariantList> pwd = lignes(code(), QStringLiteral("EMAIL_PWD"));
    QCOMPARE(pwd.size(), 1);
    const QString stocke = pwd[0][1].toString();
    // Never in the clear; the compacted password comes back.
    QVERIFY(!stocke.contains(QStringLiteral("mot")));
    // Decoding with the same key gives back the trimmed password.
    QCOMPARE(Brouilleur::Debrouiller(stocke, kCle), QStringLiteral("mot de passe"));
    {
        // A second object loads the saved rows; Charger decodes the password and returns the port
        // as text.
        TCPreferencesUtilisateur p(u, kCle);
        QVERIFY(p.Charger());
        QCOMPARE(p.mailMotDePasse, QStringLiteral("mot de passe"));
        QCOMPARE(p.mailPort, QStringLiteral("587"));
        QCOMPARE(p.pmsiActivite, 4);
        QCOMPARE(p.mailMethode, 1);
        QVERIFY(p.Sauver(false));
    }
    // Saved again unchanged: another scrambled text for the same password.
    const QString second = lignes(code(), QStringLiteral("EMAIL_PWD")).value(0).value(1).toString();
    // Only decoding is checked here, because the random fillers make the stored text vary from
    // save to save.
    QCOMPARE(Brouilleur::Debrouiller(second, kCle), QStringLiteral("mot de passe"));
}

// A port that is no port number is stored as 25, never refused; the other rows are saved with
// it.
void TestPreferences::personnellesPort_data() {
    // Each row name is "backend/case"; the lambda starts the row with the backend column, and the
    // caller appends the port text and the expected stored number. A blank, non-digit, zero,
    // negative, decimal or above-65535 port becomes 25. A value from 1 to 65535, trimmed, is kept:
    // "587.5" stores 25 and " 465 " stores 465.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("stocke");
    for (const QString& b : BasesTest::disponibles()) {
        const auto ligne = [&](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas)) << b;
        };
        ligne("vide") << "" << 25;
        ligne("blancs") << "   " << 25;
        ligne("lettres") << "smtp" << 25;
        ligne("chiffres et lettres") << "25a" << 25;
        ligne("zéro") << "0" << 25;
        ligne("65536") << "65536" << 25;
        ligne("trop grand") << "70000" << 25;
        ligne("négatif") << "-25" << 25;
        ligne("décimal") << "587.5" << 25;
        ligne("valide") << "587" << 587;
        ligne("valide entre blancs") << " 465 " << 465;
        ligne("plus petit") << "1" << 1;
        ligne("plus grand") << "65535" << 65535;
    }
}

void TestPreferences::personnellesPort() {
    QFETCH(QString, port);
    QFETCH(int, stocke);
    if (!ouvrir())
        return;
    TCPreferencesUtilisateur p(*m_ctx->contexte().UtilisateurCourant(), kCle);
    QVERIFY(p.Charger());
    p.mailPort = port;
    // Flipping another field shows that the rest of the save goes through with an invalid port.
    p.itwObligatoireFin = !p.itwObligatoireFin;
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // Sauver runs in a unit where Exiger turns a false result into an error, so fait is false and
    // an error is recorded if the save fails.
    const bool fait =
        ExecuterUnite(cnx, QStringLiteral("test"), QStringLiteral("test"),
                      QStringLiteral("Erreur : "), true, [&] { Exiger(p.Sauver(false)); });
    QVERIFY2(fait, qPrintable(m_ctx->messages().erreurs.value(0).texte));
    // An invalid port is replaced without any message to the user.
    QVERIFY(m_ctx->messages().textes().isEmpty());
    // The static parser gives the same number as the save.
    QCOMPARE(TCPreferencesUtilisateur::PortEnregistre(port), stocke);
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PORT")),
             (QList<QVariantList>{{stocke, QString()}}));
    // After saving, the field holds the stored number as text, so "smtp" becomes "25".
    QCOMPARE(p.mailPort, QString::number(stocke));
    // The flipped flag is stored as -1 for true and 0 for false.
    QCOMPARE(lignes(code(), QStringLiteral("ITW_OBLIGATOIRE_FIN")).value(0).value(0).toInt(),
             p.itwObligatoireFin ? -1 : 0);
}

void TestPreferences::personnellesCleInvalide_data() {
    // The same key rule as the scrambler, now for personal preferences, with an empty key and one
    // with a repeated character.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("cle");
    for (const QString& b : BasesTest::disponibles()) {
        const auto ligne = [&](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas)) << b;
        };
        ligne("clé vide") << QString();
        ligne("clé répétée") << "0123456789abcdea";
    }
}

void TestPreferences::personnellesCleInvalide() {
    QFETCH(QString, cle);
    if (!ouvrir())
        return;
    TCPreferencesUtilisateur p(*m_ctx->contexte().UtilisateurCourant(), cle);
    // Loading still succeeds with an invalid key, since no password is stored yet to decode.
    QVERIFY(p.Charger());
    const auto avant = lignes(code(), QStringLiteral("EMAIL_PORT"));
    p.mailPort = QStringLiteral("587");
    p.itwObligatoireFin = !p.itwObligatoireFin;
    p.mailMotDePasse = QStringLiteral("x");
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    const bool fait =
        ExecuterUnite(cnx, QStringLiteral("test"), QStringLiteral("test"),
                      QStringLiteral("Erreur : "), true, [&] { Exiger(p.Sauver(false)); });
    // Saving a password with an invalid key fails the unit with exactly one error, which names the
    // station value and says that nothing was saved.
    QVERIFY(!fait);
    QVERIFY2(m_ctx->messages().erreurs.size() == 1,
             qPrintable(m_ctx->messages().erreurs.value(0).texte));
    QVERIFY(m_ctx->messages().erreurs[0].texte.contains(QStringLiteral(
        "La clé de brouillage des mots de passe (valeur « CleBrouillageCourriel » des options de "
        "la station) n'est pas valide : il faut 16 caractères différents parmi les chiffres, les "
        "lettres non accentuées, « + » et « / ».\r\nLes préférences n'ont pas été "
        "enregistrées.")));
    // None of the edits reach the database: the port row is unchanged, the password row keeps its
    // empty default, and the flag keeps its old value, the opposite of the flipped field.
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PORT")), avant);
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PWD")), (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(code(), QStringLiteral("ITW_OBLIGATOIRE_FIN")).value(0).value(0).toInt(),
             p.itwObligatoireFin ? 0 : -1);
}

// The message body and the extraction comment are stored with CR LF line breaks, whatever
// breaks the text held; read back, the text is the same.
void TestPreferences::memos_data() {
    QTest::addColumn<QString>("base");
    // LF, lone CR and mixed breaks all become CR LF; a single line stays as it is, and a trailing
    // LF becomes a trailing CR LF instead of being dropped.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("stocke");
    const QString crlf = QStringLiteral("Bonjour,\r\n\r\nci-joint le dossier.\r\nDr Martin");
    for (const QString& b : BasesTest::disponibles()) {
        const auto ligne = [&](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + "/" + cas)) << b;
        };
        ligne("LF") << "Bonjour,\n\nci-joint le dossier.\nDr Martin" << crlf;
        ligne("CR LF") << crlf << crlf;
        ligne("CR seul") << "Bonjour,\r\rci-joint le dossier.\rDr Martin" << crlf;
        ligne("mélangés") << "Bonjour,\r\n\nci-joint le dossier.\rDr Martin" << crlf;
        ligne("une ligne") << "Bonjour"
                           << "Bonjour";
        ligne("saut final") << "Bonjour\n"
                            << "Bonjour\r\n";
    }
}

void TestPreferences::memos() {
    QFETCH(QString, texte);
    QFETCH(QString, stocke);
    if (!ouvrir())
        return;
    {
        TCPreferencesUtilisateur p(*m_ctx->contexte().UtilisateurCourant(), kCle);
        QVERIFY(p.Charger());
        // The mail body is personal and is stored under the user's code as EMAIL_PDF_CORPS.
        p.mailCorps = texte;
        QVERIFY(p.Sauver(false));
    }
    {
        TCPreferencesGenerales p(m_ctx->contexte().GlobaleOption());
        QVERIFY(p.Charger());
        // The extraction box must be on, because with it off the comment is not stored.
        p.parametrageExtrait = true;
        p.commentaireExtraction = texte;
        QVERIFY(p.Sauver(false));
    }
    QCOMPARE(lignes(code(), QStringLiteral("EMAIL_PDF_CORPS")).value(0).value(1).toString(),
             stocke);
    QCOMPARE(lignes(-1, QStringLiteral("PARAM_EXTRAIT")), (QList<QVariantList>{{-1, stocke}}));
    TCPreferencesUtilisateur relu(*m_ctx->contexte().UtilisateurCourant(), kCle);
    QVERIFY(relu.Charger());
    // The reloaded body equals the stored CR LF form, not necessarily the text as first entered.
    QCOMPARE(relu.mailCorps, stocke);
}

// --- Consultation steps page data -------------------------------------------------------------

void TestPreferences::deroulementSansLigne() {
    if (!ouvrir())
        return;
    TCUserOption& options = m_ctx->contexte().UtilisateurCourant()->Options();
    // The steps must be loaded into the user's options before the page data is built from them.
    QVERIFY(options.Etapes.Charger(code()));
    TCDeroulementConsultation d(m_ctx->contexte().Connexion(), options);
    QVERIFY(d.Charger());
    // With no EtapesConsultation row, the steps default to the single type 2.
    QCOMPARE(d.types, QList<int>{2});
    QVERIFY(d.Sauver(true));
    // Step types are stored as text joined by ";" with valeur_num 0.
    QCOMPARE(lignes(code(), QStringLiteral("EtapesConsultation")),
             (QList<QVariantList>{{0, QStringLiteral("2")}}));
    d.types = {1, 3, 5};
    d.ntoConsultation = 4;
    // Saving twice still leaves exactly one row, as the one-element comparisons check.
    QVERIFY(d.Sauver(true));
    QVERIFY(d.Sauver(true));
    QCOMPARE(lignes(code(), QStringLiteral("EtapesConsultation")),
             (QList<QVariantList>{{0, QStringLiteral("1;3;5")}}));
    QCOMPARE(lignes(code(), QStringLiteral("NTO_CONSULTATION")),
             (QList<QVariantList>{{4, QString()}}));
    // Sauver also copies the values into the in-memory user options.
    QCOMPARE(options.NtoConsultation, 4);
    QCOMPARE(options.Etapes.FormeStockee(), QStringLiteral("1;3;5"));
}

void TestPreferences::deroulementHorsIntervalle() {
    if (!ouvrir())
        return;
    TCUserOption& options = m_ctx->contexte().UtilisateurCourant()->Options();
    // Out-of-range values are set in memory before loading the page.
    options.NtoConsultation = 12;
    options.NtoOrdonnance = -1;
    options.NtoSynthese = 10;
    TCDeroulementConsultation d(m_ctx->contexte().Connexion(), options);
    QVERIFY(d.Charger());
    // Charger turns 12 and -1 into 0 and keeps 10, and Sauver writes the loaded values back as
    // they are.
    QCOMPARE(d.ntoConsultation, 0);
    QCOMPARE(d.ntoOrdonnance, 0);
    QCOMPARE(d.ntoSynthese, 10);
    QVERIFY(d.Sauver(true));
    QCOMPARE(lignes(code(), QStringLiteral("NTO_CONSULTATION")),
             (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(code(), QStringLiteral("NTO_ORDONNANCE")),
             (QList<QVariantList>{{0, QString()}}));
    QCOMPARE(lignes(code(), QStringLiteral("NTO_SYNTHESE")),
             (QList<QVariantList>{{10, QString()}}));
}

// Generates main for this test class; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
