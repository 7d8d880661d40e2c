// Users and groups: GLB_MEDECIN and GLB_GROUPE records, the user list, the logged-in user's
// responsible doctors, on every backend.

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"
#include "users/CMedecin.h"

#include <QSqlRecord>
#include <QtTest>

namespace {
using TLigne = QVariantMap;

// Runs the user list, single-user saves, capability flags, the choice of responsible doctor and
// the group list against each database backend that BasesTest::ajouterDonnees supplies. Each
// database-backed test first calls ouvrir, which builds a fresh TContexteTest on a new base for
// the current data row, and cleanup drops that context, so no rows carry over between tests or
// backends. Tests seed rows directly with SQL through insererGroupe, insererMedecin and
// insererOption, run the class under test, then read the effects back raw through ligne, compter
// and options. A scripted message service records the errors shown and answers retry prompts from
// a queue, so failure paths run without interaction.
const QVariant kNullEntier = QVariant(QMetaType::fromType<int>());
// Typed null variants: ouNull puts these in place of an invalid QVariant, so the bound value is a
// NULL that still carries int or QString as its type.
const QVariant kNullTexte = QVariant(QMetaType::fromType<QString>());

// The exact text secretaireSansMedecin expects as the only message shown, CRLF line breaks
// included.
const QString kTexteSansMedecin =
    QStringLiteral("Vous êtes un utilisateur déclaré \"non médecin\".\r\n"
                   "Vous devez donc obligatoirement être attaché à un médecin responsable.\r\n"
                   "Mais il semble que la base ne référence aucun utilisateur de ce type.\r\n"
                   "pour pouvoir travailler, vous avez donc été déclaré comme étant médecin.\r\n"
                   "Mais cette situation est anormale. Contactez votre administrateur.");

// Capability mnemonics in the order sauverAvecDroits expects both for TDroits indexes (droits[0]
// is PEUT_FILTRE) and for OPT_PARAM_MEDECIN rows read by ascending code.
const QStringList kPeut = {QStringLiteral("PEUT_FILTRE"), QStringLiteral("PEUT_MODELE"),
                           QStringLiteral("PEUT_HPRIM"), QStringLiteral("PEUT_FTTOPDF"),
                           QStringLiteral("PEUT_PROFILSORTIE")};

// Lets helpers take QVariant() to mean "store NULL": for example insererGroupe(8, QVariant(), 1)
// binds lib_groupe as a typed NULL string.
QVariant ouNull(const QVariant& v, const QVariant& null) {
    return v.isValid() ? v : null;
}
} // namespace

// Qt Test class: each private slot is run as a test, and a slot named X_data fills the data table
// for slot X before it runs.
class TestMedecins : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Empty: the context can only be built inside a test, because it depends on the base column
    // fetched from that test's data row.
    void init();
    // Releases the current row's context so the next row or test starts from a new base.
    void cleanup();

    // Rows of typed and stored secrets, with no database involved.
    void secrets_data();
    void secrets();

    // Every database-backed test shares these rows, one per backend, each with the base column
    // that ouvrir fetches.
    void chargerListe_data() { BasesTest::ajouterDonnees(); }
    void chargerListe();
    void ligneNulle_data() { BasesTest::ajouterDonnees(); }
    void ligneNulle();
    void sauverNouveauPuisModifie_data() { BasesTest::ajouterDonnees(); }
    void sauverNouveauPuisModifie();
    void estMedecinEcritTelQuel_data() { BasesTest::ajouterDonnees(); }
    void estMedecinEcritTelQuel();
    void sauverAvecDroits_data() { BasesTest::ajouterDonnees(); }
    void sauverAvecDroits();
    void echecDansUnite_data() { BasesTest::ajouterDonnees(); }
    void echecDansUnite();
    void motDePasseAbsentDeLErreur_data() { BasesTest::ajouterDonnees(); }
    void motDePasseAbsentDeLErreur();
    void colonnesOptionnellesAbsentes_data() { BasesTest::ajouterDonnees(); }
    void colonnesOptionnellesAbsentes();
    void deuxPostes_data() { BasesTest::ajouterDonnees(); }
    void deuxPostes();

    void responsables_data() { BasesTest::ajouterDonnees(); }
    void responsables();
    void secretaireSansMedecin_data() { BasesTest::ajouterDonnees(); }
    void secretaireSansMedecin();

    void groupesChargerSauvegarder_data() { BasesTest::ajouterDonnees(); }
    void groupesChargerSauvegarder();
    void groupesEchec_data() { BasesTest::ajouterDonnees(); }
    void groupesEchec();

private:
    bool ouvrir();
    void insererGroupe(int code, const QVariant& libelle, const QVariant& estMedecin,
                       const QVariant& ordre = QVariant(), const QVariant& inactif = QVariant());
    void insererMedecin(int code, const QString& nom, int groupe,
                        const QVariant& estMedecin = QVariant(), int inactif = 0,
                        const QVariant& remplacant = QVariant());
    void insererOption(int codeMedecin, const QString& mnemo, const QVariant& num,
                       const QVariant& chaine = QVariant());
    TLigne ligne(const QString& table, const QString& cle, int code);
    int compter(const QString& sql);
    QList<TLigne> options(int codeMedecin);
    TCMedecin remplir(const QString& suffixe);
    void verifierLigne(const TCMedecin& m);
    void verifierErreur(const QString& texte, const QString& emplacement);

    // These accessors dereference m_ctx, so they are only valid after ouvrir has returned true in
    // the same test.
    TBaseTest& base() const { return *m_ctx->base(); }
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // Owns the base, context and message service for the current data row; null before ouvrir and
    // after cleanup.
    std::unique_ptr<TContexteTest> m_ctx;
};

void TestMedecins::init() {}

void TestMedecins::cleanup() {
    m_ctx.reset();
}

// QFETCH requires a base column in the running test's data, so only tests fed by
// BasesTest::ajouterDonnees may call this; on false, callers return at once without checking
// anything.
bool TestMedecins::ouvrir() {
    QFETCH(QString, base);
    m_ctx = TContexteTest::surNouvelleBase(base);
    return m_ctx != nullptr;
}

// Inserts one GLB_GROUPE row with bound parameters; any argument left invalid becomes a typed
// NULL, which lets tests check how NULL ordre, inactif or lib_groupe load.
void TestMedecins::insererGroupe(int code, const QVariant& libelle, const QVariant& estMedecin,
                                 const QVariant& ordre, const QVariant& inactif) {
    cnx().Execute(QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, "
                                 "est_medecin, ordre, inactif) VALUES (:code, :lib, :est, "
                                 ":ordre, :inactif)"),
                  false,
                  {{QStringLiteral("code"), code},
                   {QStringLiteral("lib"), ouNull(libelle, kNullTexte)},
                   {QStringLiteral("est"), ouNull(estMedecin, kNullEntier)},
                   {QStringLiteral("ordre"), ouNull(ordre, kNullEntier)},
                   {QStringLiteral("inactif"), ouNull(inactif, kNullEntier)}});
}

// The first name is derived from the code, e.g. code 10 gives "P10", which deuxPostes expects in
// its error text as "DUPONT P10"; inactif is always bound as an integer while est_medecin and
// est_remplacant may be NULL.
void TestMedecins::insererMedecin(int code, const QString& nom, int groupe,
                                  const QVariant& estMedecin, int inactif,
                                  const QVariant& remplacant) {
    cnx().Execute(QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, "
                                 "code_groupe, est_medecin, inactif, est_remplacant) VALUES "
                                 "(:code, :nom, :prenom, :groupe, :est, :inactif, :rempl)"),
                  false,
                  {{QStringLiteral("code"), code},
                   {QStringLiteral("nom"), nom},
                   {QStringLiteral("prenom"), QStringLiteral("P%1").arg(code)},
                   {QStringLiteral("groupe"), groupe},
                   {QStringLiteral("est"), ouNull(estMedecin, kNullEntier)},
                   {QStringLiteral("inactif"), inactif},
                   {QStringLiteral("rempl"), ouNull(remplacant, kNullEntier)}});
}

void TestMedecins::insererOption(int codeMedecin, const QString& mnemo, const QVariant& num,
                                 const QVariant& chaine) {
    // Function-local counter starting at 5000 and pre-incremented, so the first option gets code
    // 5001 and later calls keep increasing across every test in the process.
    static int code = 5000;
    InsererOptionTest(cnx(), ++code, codeMedecin, mnemo, num, chaine);
}

// The row as a map of lower-case column names; empty when there is none.
TLigne TestMedecins::ligne(const QString& table, const QString& cle, int code) {
    TLigne resultat;
    std::unique_ptr<TCRecordSet> rs;
    // Only the code is bound; table and key are pasted into the SQL text, so callers pass fixed
    // names. A query that fails to open gives the empty map, which verifierLigne rejects as a
    // missing row.
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                                 cle + QStringLiteral(" = :c"),
                             rs, 0, {{QStringLiteral("c"), code}}))
        return resultat;
    // Column names come from the underlying QSqlRecord, so every column is captured, including
    // ones TCMedecin does not map such as connected.
    const QSqlRecord r = rs->requete().record();
    for (int i = 0; i < r.count(); ++i) {
        // Lower-cased so lookups like "nom" work whatever case the backend reports for column
        // names.
        const QString nom = r.fieldName(i).toLower();
        // NULL becomes an invalid QVariant and anything else its text, so tests can tell a NULL
        // (isNull) apart from an empty string before comparing with toInt or toString.
        resultat.insert(nom, rs->IsNull(nom) ? QVariant() : QVariant(rs->AsString(nom)));
    }
    return resultat;
}

// The query must name its count column n; a query that fails gives -1, which matches no expected
// count, so the failure shows up as a mismatch.
int TestMedecins::compter(const QString& sql) {
    std::unique_ptr<TCRecordSet> rs;
    return cnx().OpenRecordSet(sql, rs) ? rs->AsInteger(QStringLiteral("n")) : -1;
}

// Rows are ordered by code_param_medecin, so list indexes follow insertion order; each maps to its
// code, mnemonic and raw numeric value.
QList<TLigne> TestMedecins::options(int codeMedecin) {
    QList<TLigne> resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE "
                                            "code_medecin = :c ORDER BY code_param_medecin"),
                             rs, 0, {{QStringLiteral("c"), codeMedecin}}))
        return resultat;
    for (; !rs->Eof(); rs->Next())
        resultat.append(
            {{QStringLiteral("code"), rs->AsInteger(QStringLiteral("code_param_medecin"))},
             {QStringLiteral("mnemonique"), rs->AsString(QStringLiteral("mnemonique"))},
             {QStringLiteral("num"), rs->Valeur(QStringLiteral("valeur_num"))}});
    return resultat;
}

// A user whose every field differs, with accents and apostrophes in the texts and passwords.
TCMedecin TestMedecins::remplir(const QString& s) {
    // code_medecin is left unset here, so the first Sauver(true) is expected to create the row and
    // assign a positive code.
    TCMedecin m(cnx(), &ctx().References());
    m.nom = QStringLiteral("D'Aubigné") + s;
    m.prenom = QStringLiteral("Hélène") + s;
    m.titre = QStringLiteral("Docteur en médecine") + s;
    m.titre_suite = QStringLiteral("Ancien interne des hôpitaux") + s;
    // Only the first character of the suffix is used, keeping these short: suffix "bis" gives
    // "HDb" and code postal "3500b".
    m.initiales = QStringLiteral("HD") + s.left(1);
    m.code_groupe = 1;
    m.adresse = QStringLiteral("12, rue de l'Église\r\nBâtiment B") + s;
    m.code_postal = QStringLiteral("3500") + s.left(1);
    m.ville = QStringLiteral("Saint-Étienne") + s;
    // Telephone(n) and TypeTel(n) address the four numbered fields; with an empty suffix TypeTel
    // gives 10, 20, 30, 40, and with "bis" 13, 23, 33, 43, and cps_numero gives 8000 or 8003.
    for (int n = 1; n <= 4; ++n) {
        m.Telephone(n) = QStringLiteral("02 99 00 00 0%1").arg(n) + s;
        m.TypeTel(n) = 10 * n + s.size();
    }
    m.e_mail = QStringLiteral("helene@cabinet.fr") + s;
    // Apostrophe, accents, euro sign and a trailing blank: checked later through SecretsEgaux,
    // where dropping the final blank makes the comparison fail.
    m.mot_passe_medecin = QStringLiteral("Mot d'été ÿ€ ") + s;
    m.mot_passe_secretaire = QStringLiteral("l'autre \"secret\"") + s;
    // -1 for est_medecin, and true for est_remplacant, which verifierLigne expects to find stored
    // as -1.
    m.est_medecin = -1;
    m.inactif = 0;
    m.info_pers1 = QStringLiteral("Info 1 é") + s;
    // Text that reads like SQL must come back character for character from the row.
    m.info_pers2 = QStringLiteral("Info 2 ; DROP TABLE GLB_MEDECIN") + s;
    m.info_pers3 = QStringLiteral("Info 3 'x'") + s;
    m.info_pers4 = QStringLiteral("Info 4") + s;
    m.adeli = QStringLiteral("351234567") + s;
    m.ref_interface = QStringLiteral("REF-") + s;
    m.cps_empreinte = QStringLiteral("empreinte") + s;
    m.cps_numero = 8000 + s.size();
    m.est_remplacant = true;
    m.cps_empreinte2 = QStringLiteral("HÉLÈNE D'AUBIGNÉ-80001234") + s;
    return m;
}

// Compares the raw row with each field of m, the passwords through SecretsEgaux rather than
// QCOMPARE; among the phones only the first and fourth number and type are checked. m must already
// carry the code its save assigned.
void TestMedecins::verifierLigne(const TCMedecin& m) {
    const TLigne l =
        ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), m.code_medecin);
    QVERIFY(!l.isEmpty());
    QCOMPARE(l.value(QStringLiteral("nom")).toString(), m.nom);
    QCOMPARE(l.value(QStringLiteral("prenom")).toString(), m.prenom);
    QCOMPARE(l.value(QStringLiteral("titre")).toString(), m.titre);
    QCOMPARE(l.value(QStringLiteral("titre_suite")).toString(), m.titre_suite);
    QCOMPARE(l.value(QStringLiteral("initiales")).toString(), m.initiales);
    QCOMPARE(l.value(QStringLiteral("code_groupe")).toInt(), m.code_groupe);
    QCOMPARE(l.value(QStringLiteral("adresse")).toString(), m.adresse);
    QCOMPARE(l.value(QStringLiteral("code_postal")).toString(), m.code_postal);
    QCOMPARE(l.value(QStringLiteral("ville")).toString(), m.ville);
    QCOMPARE(l.value(QStringLiteral("telephone1")).toString(), m.telephone1);
    QCOMPARE(l.value(QStringLiteral("telephone4")).toString(), m.telephone4);
    QCOMPARE(l.value(QStringLiteral("type_tel1")).toInt(), m.type_tel1);
    QCOMPARE(l.value(QStringLiteral("type_tel4")).toInt(), m.type_tel4);
    QCOMPARE(l.value(QStringLiteral("e_mail")).toString(), m.e_mail);
    QVERIFY(
        SecretsEgaux(l.value(QStringLiteral("mot_passe_medecin")).toString(), m.mot_passe_medecin));
    QVERIFY(SecretsEgaux(l.value(QStringLiteral("mot_passe_secretaire")).toString(),
                         m.mot_passe_secretaire));
    QCOMPARE(l.value(QStringLiteral("est_medecin")).toInt(), m.est_medecin);
    QCOMPARE(l.value(QStringLiteral("inactif")).toInt(), m.inactif);
    QCOMPARE(l.value(QStringLiteral("info_pers1")).toString(), m.info_pers1);
    QCOMPARE(l.value(QStringLiteral("info_pers2")).toString(), m.info_pers2);
    QCOMPARE(l.value(QStringLiteral("info_pers3")).toString(), m.info_pers3);
    QCOMPARE(l.value(QStringLiteral("info_pers4")).toString(), m.info_pers4);
    QCOMPARE(l.value(QStringLiteral("adeli")).toString(), m.adeli);
    QCOMPARE(l.value(QStringLiteral("ref_interface")).toString(), m.ref_interface);
    QCOMPARE(l.value(QStringLiteral("cps_empreinte")).toString(), m.cps_empreinte);
    QCOMPARE(l.value(QStringLiteral("cps_numero")).toInt(), m.cps_numero);
    // The boolean is expected to be stored as -1 for true and 0 for false.
    QCOMPARE(l.value(QStringLiteral("est_remplacant")).toInt(), m.est_remplacant ? -1 : 0);
    QCOMPARE(l.value(QStringLiteral("cps_empreinte2")).toString(), m.cps_empreinte2);
}

// Checks only the most recent error: its location must match exactly, and its text must begin with
// what TexteErreurApp builds, so a test can pass just the fixed start, such as "Détails : ", and
// ignore the backend's own message after it.
void TestMedecins::verifierErreur(const QString& texte, const QString& emplacement) {
    QVERIFY2(!messages().erreurs.isEmpty(), "message d'erreur attendu");
    const DemandeErreur& e = messages().erreurs.last();
    QCOMPARE(e.emplacement, emplacement);
    const QString attendu = TexteErreurApp(nullptr, texte, emplacement);
    QVERIFY2(e.texte.startsWith(attendu), qPrintable(e.texte));
}

// --- Secrets --------------------------------------------------------------------------------

void TestMedecins::secrets_data() {
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<bool>("egaux");
    // secrets runs each row in both argument orders, so every pair must give the same answer
    // either way round.
    QTest::newRow("identiques") << "Mot d'été €"
                                << "Mot d'été €" << true;
    QTest::newRow("vides") << ""
                           << "" << true;
    // Case, accents, a trailing blank, a prefix and an empty side each make the values unequal, so
    // no trimming or normalisation may happen before comparing.
    QTest::newRow("casse") << "motdepasse"
                           << "MotDePasse" << false;
    QTest::newRow("accent") << "ete"
                            << "été" << false;
    QTest::newRow("blanc final") << "secret"
                                 << "secret " << false;
    QTest::newRow("préfixe") << "sec"
                             << "secret" << false;
    QTest::newRow("plus long") << "secrets"
                               << "secret" << false;
    QTest::newRow("vide contre texte") << ""
                                       << "x" << false;
    // Differences past the first bytes: a comparison that stops early passes these.
    QTest::newRow("9e octet") << "12345678a"
                              << "12345678b" << false;
    QTest::newRow("17e octet") << "0123456789abcdefX"
                               << "0123456789abcdefY" << false;
    // "0123456789abcdef" is 16 bytes; é and è are two UTF-8 bytes each and share the first, so the
    // only difference sits at byte 18.
    QTest::newRow("18e octet, accent") << "0123456789abcdefé"
                                       << "0123456789abcdefè" << false;
    QTest::newRow("dernier de 40 octets") << "0123456789012345678901234567890123456789"
                                          << "012345678901234567890123456789012345678X" << false;
    QTest::newRow("identiques sur 40 octets") << "0123456789012345678901234567890123456789"
                                              << "0123456789012345678901234567890123456789" << true;
}

// Calling SecretsEgaux both ways also covers lengths that differ in either direction, as in the
// "préfixe" and "plus long" rows.
void TestMedecins::secrets() {
    QFETCH(QString, saisi);
    QFETCH(QString, attendu);
    QFETCH(bool, egaux);
    QCOMPARE(SecretsEgaux(saisi, attendu), egaux);
    QCOMPARE(SecretsEgaux(attendu, saisi), egaux);
}

// --- TCMedecins -----------------------------------------------------------------------------

void TestMedecins::chargerListe() {
    if (!ouvrir())
        return;
    // Group 1 is a doctors' group (-1), group 2 a staff group (0), and group 3 has the value 1;
    // user 18 points at group 9, which does not exist.
    insererGroupe(1, QStringLiteral("Médecins"), -1);
    insererGroupe(2, QStringLiteral("Secrétariat"), 0);
    insererGroupe(3, QStringLiteral("système"), 1);
    insererMedecin(10, QStringLiteral("Martin"), 1, QVariant(), 0, -1); // group decides: doctor
    insererMedecin(11, QStringLiteral("Bernard"), 1, -9, 0, -1);        // not a doctor
    insererMedecin(12, QStringLiteral("Superviseur"), 3, QVariant());
    insererMedecin(13, QStringLiteral("DOCTOR"), 3, -1);
    insererMedecin(14, QStringLiteral("Leroy"), 1, -1, -1); // inactive
    insererMedecin(15, QStringLiteral("Petit"), 2, -1);     // doctor in a staff group
    insererMedecin(16, QStringLiteral("Roux"), 2, 0);
    insererMedecin(17, QStringLiteral("Simon"), 1, 5); // any other value: the group decides
    insererMedecin(18, QStringLiteral("Thomas"), 9, QVariant(), 0, -1); // unknown group

    ctx().OublierMedecins();
    // The reloaded list is expected to report Etat -1 and to hold all nine rows, inactive and
    // unknown-group users included.
    QCOMPARE(ctx().Medecins().Etat(), -1);
    QCOMPARE(ctx().Medecins().Count(), 9);

    struct Attendu {
        int code;
        bool estMedecin;
        bool remplacant;
        int rang;
    };
    // The expected order follows the names alphabetically. -1 makes a doctor even in the staff
    // group (15), 0 and -9 do not (16, 11), while NULL or 5 take the group's answer: true in group
    // 1 (10, 17), false in group 3 (12) and in the unknown group (18). RangActif numbers the rows
    // 0 to 5 in list order, skipping the inactive 14 and the users Superviseur() and Doctor()
    // return (12, 13), which get -1.
    const QList<Attendu> attendus = {
        {11, false, false, 0}, {13, true, false, -1},  {14, true, false, -1},
        {10, true, true, 1},   {15, true, false, 2},   {16, false, false, 3},
        {17, true, false, 4},  {12, false, false, -1}, {18, false, false, 5}};
    for (int i = 0; i < attendus.size(); ++i) {
        const TCMedecin* m = ctx().Medecins().MedecinByIndex(i);
        QCOMPARE(m->code_medecin, attendus[i].code);
        QCOMPARE(m->EstMedecin, attendus[i].estMedecin);
        QCOMPARE(m->est_remplacant, attendus[i].remplacant);
        QCOMPARE(m->RangActif, attendus[i].rang);
    }
    // Six users carry ranks 0 to 5, so rank 6 finds no one.
    QCOMPARE(ctx().Medecins().NombreActifs(), 6);
    QCOMPARE(ctx().Medecins().ParRangActif(2)->code_medecin, 15);
    QVERIFY(!ctx().Medecins().ParRangActif(6));
    QCOMPARE(ctx().Medecins().Superviseur()->code_medecin, 12);
    QCOMPARE(ctx().Medecins().Doctor()->code_medecin, 13);
    TCMedecin* trouve = nullptr;
    // ParCode reports success in its return value and hands the user back through its pointer
    // argument.
    QVERIFY(ctx().Medecins().ParCode(17, trouve));
    QCOMPARE(trouve->nom, QStringLiteral("Simon"));
    QVERIFY(!ctx().Medecins().ParCode(99, trouve));

    // Valid indexes run from 0 to Count() - 1; both Count() and -1 are expected to throw EErreur
    // whose message names TCMedecins.MedecinByIndex.
    try {
        ctx().Medecins().MedecinByIndex(ctx().Medecins().Count());
        QFAIL("MedecinByIndex(Count) aurait dû échouer");
    } catch (const EErreur& e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("Appel à MedecinByIndex avec un paramètre hors limite\r\n")),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("TCMedecins.MedecinByIndex")));
    }
    QVERIFY_THROWS_EXCEPTION(EErreur, ctx().Medecins().MedecinByIndex(-1));

    // Loaded once: a row added afterwards is not seen.
    insererMedecin(19, QStringLiteral("Vincent"), 1);
    QCOMPARE(ctx().Medecins().Count(), 9);

    // Another order; the list is not emptied first.
    TCMedecins parGroupe(cnx(), &ctx().References());
    parGroupe.Charger(QStringLiteral("code_groupe,nom,prenom"));
    // Ten rows, user 19 included; sorted by group and then name, Bernard (11, group 1) comes first
    // and Thomas (18, group 9) last.
    QCOMPARE(parGroupe.Count(), 10);
    QCOMPARE(parGroupe.MedecinByIndex(0)->code_medecin, 11);
    QCOMPARE(parGroupe.MedecinByIndex(9)->code_medecin, 18);
    QVERIFY(messages().erreurs.isEmpty());

    // A sort order that is not a list of columns is refused before anything is sent.
    TCMedecins refuse(cnx(), &ctx().References());
    refuse.Charger(QStringLiteral("nom; DELETE FROM GLB_MEDECIN"));
    QCOMPARE(refuse.Count(), 0);
    verifierErreur(QStringLiteral("Erreur lors du chargement de la liste des utilisateurs.\r\n"
                                  "Détails : Ordre de tri invalide : nom; DELETE FROM GLB_MEDECIN"),
                   QStringLiteral("TCMedecins.Charger"));
    // All ten rows are still there, so the text after the semicolon never reached the database.
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_MEDECIN")), 10);

    // -9: counts as empty.
    TCMedecins vide(cnx(), &ctx().References());
    vide.MarquerVide();
    QCOMPARE(vide.Count(), 0);
    QCOMPARE(vide.NombreActifs(), 0);
}

// A row whose every column but the key is NULL loads with the defaults and saves back.
void TestMedecins::ligneNulle() {
    if (!ouvrir())
        return;
    // Only the key and an explicit NULL inactif are given, so every other column stays NULL as
    // well.
    cnx().Execute(
        QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, inactif) VALUES (40, NULL)"), false);
    ctx().OublierMedecins();
    QCOMPARE(ctx().Medecins().Count(), 1);
    TCMedecin* m = ctx().Medecins().MedecinByIndex(0);
    QCOMPARE(m->code_medecin, 40);
    QCOMPARE(m->nom, QString());
    QCOMPARE(m->mot_passe_medecin, QString());
    QCOMPARE(m->code_groupe, 0);
    QCOMPARE(m->est_medecin, 0);
    QCOMPARE(m->inactif, 0);
    QCOMPARE(m->cps_numero, 0);
    QCOMPARE(m->type_tel3, 0);
    QCOMPARE(m->EstMedecin, false);
    QCOMPARE(m->est_remplacant, false);
    // The only row is active and so takes rank 0, while a NULL group leaves no supervisor.
    QCOMPARE(m->RangActif, 0);
    QVERIFY(!ctx().Medecins().Superviseur());

    QVERIFY(m->Sauver(true));
    const TLigne l = ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 40);
    // Saving writes the NULL integers back as 0, while connected and dernier_responsable stay
    // NULL.
    QCOMPARE(l.value(QStringLiteral("est_medecin")).toInt(), 0);
    QCOMPARE(l.value(QStringLiteral("inactif")).toInt(), 0);
    QCOMPARE(l.value(QStringLiteral("est_remplacant")).toInt(), 0);
    QCOMPARE(l.value(QStringLiteral("cps_numero")).toInt(), 0);
    QVERIFY(l.value(QStringLiteral("connected")).isNull());
    QVERIFY(l.value(QStringLiteral("dernier_responsable")).isNull());
    QVERIFY(messages().erreurs.isEmpty());
}

void TestMedecins::sauverNouveauPuisModifie() {
    if (!ouvrir())
        return;
    insererGroupe(1, QStringLiteral("Médecins"), -1);
    TCMedecin m = remplir(QString());
    // A new user's insert must assign a positive code and write every field that verifierLigne
    // checks.
    QVERIFY(m.Sauver(true));
    QVERIFY(m.code_medecin > 0);
    verifierLigne(m);
    TLigne l = ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), m.code_medecin);
    // Right after an insert connected reads back as empty text and dernier_responsable as NULL.
    QCOMPARE(l.value(QStringLiteral("connected")).toString(), QString());
    QVERIFY(l.value(QStringLiteral("dernier_responsable")).isNull());

    // Read back through the list, the passwords are those typed.
    ctx().OublierMedecins();
    TCMedecin* relu = nullptr;
    QVERIFY(ctx().Medecins().ParCode(m.code_medecin, relu));
    // The stored password matches only the exact typed text: dropping the trailing blank or
    // lowering the first letter fails.
    QVERIFY(SecretsEgaux(QStringLiteral("Mot d'été ÿ€ "), relu->mot_passe_medecin));
    QVERIFY(!SecretsEgaux(QStringLiteral("Mot d'été ÿ€"), relu->mot_passe_medecin));
    QVERIFY(!SecretsEgaux(QStringLiteral("mot d'été ÿ€ "), relu->mot_passe_medecin));
    QCOMPARE(relu->mot_passe_secretaire, m.mot_passe_secretaire);
    QCOMPARE(relu->est_remplacant, true);

    // The other application's columns are never written by an update.
    cnx().Execute(QStringLiteral("UPDATE GLB_MEDECIN SET connected = :c, "
                                 "dernier_responsable = :d WHERE code_medecin = :code"),
                  false,
                  {{QStringLiteral("c"), QStringLiteral("POSTE-3")},
                   {QStringLiteral("d"), QStringLiteral("  12  ")},
                   {QStringLiteral("code"), m.code_medecin}});
    // The "bis" user reuses the first one's code, so Sauver(false) updates that row; the connected
    // and dernier_responsable values set on the object must not reach the database.
    TCMedecin modifie = remplir(QStringLiteral("bis"));
    modifie.code_medecin = m.code_medecin;
    modifie.connected = QStringLiteral("AUTRE");
    modifie.dernier_responsable = QStringLiteral("99");
    modifie.est_remplacant = false;
    modifie.inactif = -1;
    QVERIFY(modifie.Sauver(false));
    QCOMPARE(modifie.code_medecin, m.code_medecin);
    verifierLigne(modifie);
    l = ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), m.code_medecin);
    QCOMPARE(l.value(QStringLiteral("connected")).toString(), QStringLiteral("POSTE-3"));
    QCOMPARE(l.value(QStringLiteral("dernier_responsable")).toString(), QStringLiteral("  12  "));
    // One row only: the second save updated the first row and did not insert another.
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_MEDECIN")), 1);

    // dernier_responsable is read compacted.
    TCMedecins liste(cnx(), &ctx().References());
    QVERIFY(liste.ParCode(m.code_medecin, relu));
    QCOMPARE(relu->dernier_responsable, QStringLiteral("12"));
    // The reloaded user was saved with inactif -1, so it has no active rank.
    QCOMPARE(relu->RangActif, -1);
    QVERIFY(messages().erreurs.isEmpty());
}

// est_medecin NULL in a doctors' group: a doctor, written back as 0; -9 stays -9.
void TestMedecins::estMedecinEcritTelQuel() {
    if (!ouvrir())
        return;
    insererGroupe(1, QStringLiteral("Médecins"), -1);
    insererMedecin(20, QStringLiteral("Nul"), 1, QVariant());
    insererMedecin(21, QStringLiteral("Neuf"), 1, -9);
    ctx().OublierMedecins();
    TCMedecin* nul = nullptr;
    TCMedecin* neuf = nullptr;
    QVERIFY(ctx().Medecins().ParCode(20, nul));
    QVERIFY(ctx().Medecins().ParCode(21, neuf));
    QCOMPARE(nul->EstMedecin, true);
    QCOMPARE(neuf->EstMedecin, false);
    // Saving writes back the stored est_medecin, not the computed EstMedecin flag.
    QVERIFY(nul->Sauver(true));
    QVERIFY(neuf->Sauver(true));
    QCOMPARE(ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 20)
                 .value(QStringLiteral("est_medecin"))
                 .toInt(),
             0);
    QCOMPARE(ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 21)
                 .value(QStringLiteral("est_medecin"))
                 .toInt(),
             -9);
}

// A new user is written first, then its capability flags under the code it was given.
void TestMedecins::sauverAvecDroits() {
    if (!ouvrir())
        return;
    insererGroupe(1, QStringLiteral("Médecins"), -1);
    TCMedecin m = remplir(QString());
    // A new user's flags are the defaults, and reading them writes nothing.
    const TDroits defauts = m.LireDroits();
    QCOMPARE(defauts, TCMedecin::DroitsParDefaut());
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM OPT_PARAM_MEDECIN")), 0);

    TDroits droits = defauts;
    // Indexes follow kPeut: PEUT_FILTRE set on, PEUT_MODELE set off.
    droits[0].second = true;  // PEUT_FILTRE
    droits[1].second = false; // PEUT_MODELE
    QVERIFY(m.SauverAvecDroits(droits, true));
    QVERIFY(m.code_medecin > 0);
    verifierLigne(m);
    // Nothing was written under code 0, so the flags were written only after the user had its
    // code.
    QCOMPARE(options(0).size(), 0);
    QList<TLigne> lignes = options(m.code_medecin);
    QCOMPARE(lignes.size(), 5);
    // Stored as -1 for true and 0 for false; indexes 2 to 4 keep their defaults, which must
    // therefore be off.
    const QList<int> valeurs = {-1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(lignes[i].value(QStringLiteral("mnemonique")).toString(), kPeut[i]);
        QCOMPARE(lignes[i].value(QStringLiteral("num")).toInt(), valeurs[i]);
    }

    // Saved again: the same rows are updated.
    droits[2].second = true; // PEUT_HPRIM
    m.prenom = QStringLiteral("Anne-Hélène");
    QVERIFY(m.SauverAvecDroits(droits, true));
    verifierLigne(m);
    const QList<TLigne> apres = options(m.code_medecin);
    QCOMPARE(apres.size(), 5);
    // The option codes are unchanged, so a second save updates the existing rows and adds none.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(apres[i].value(QStringLiteral("code")), lignes[i].value(QStringLiteral("code")));
    QCOMPARE(apres[2].value(QStringLiteral("num")).toInt(), -1);
    QCOMPARE(m.LireDroits()[2].second, true);

    // A stored user with no flags yet: reading creates them with their defaults.
    insererMedecin(30, QStringLiteral("Sans droits"), 1, -1);
    TCMedecins liste(cnx(), &ctx().References());
    TCMedecin* sans = nullptr;
    QVERIFY(liste.ParCode(30, sans));
    QCOMPARE(sans->LireDroits(), TCMedecin::DroitsParDefaut());
    lignes = options(30);
    QCOMPARE(lignes.size(), 5);
    QCOMPARE(lignes[1].value(QStringLiteral("mnemonique")).toString(),
             QStringLiteral("PEUT_MODELE"));
    // The default flag for PEUT_MODELE is on, stored as -1.
    QCOMPARE(lignes[1].value(QStringLiteral("num")).toInt(), -1);
    QVERIFY(messages().erreurs.isEmpty());
}

// A failing unit leaves no row, and the user is new again.
void TestMedecins::echecDansUnite() {
    if (!ouvrir())
        return;
    // In the caller's unit, which rolls back.
    TCMedecin m = remplir(QString());
    // The ticket opens the caller's own unit; rolling it back must also reset the user's code to
    // 0, so that it counts as new again.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    QVERIFY(m.Sauver(true));
    QVERIFY(m.code_medecin > 0);
    cnx().Rollback(ticket);
    QCOMPARE(m.code_medecin, 0);
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_MEDECIN")), 0);

    // The flags cannot be written: the user's insert is undone with them.
    cnx().Execute(QStringLiteral("DROP TABLE OPT_PARAM_MEDECIN"), false);
    // Queues enough "Non" answers for any retry prompts, so the failing save runs without waiting
    // for input.
    for (int i = 0; i < 20; ++i)
        messages().reponses.enqueue(MsgResultat::Non); // "Ré-essayer ?"
    QVERIFY(!m.SauverAvecDroits(TCMedecin::DroitsParDefaut(), true));
    QCOMPARE(m.code_medecin, 0);
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_MEDECIN")), 0);
    QVERIFY(!messages().erreurs.isEmpty());
    // The failed save must leave no transaction open on the connection.
    QVERIFY(!cnx().DansTransaction());

    // A failing statement of the user itself: the error window, nothing kept.
    messages().vider();
    // With the table gone, even the user's own insert fails; the message service starts empty so
    // verifierErreur sees this error.
    cnx().Execute(QStringLiteral("DROP TABLE GLB_MEDECIN"), false);
    QVERIFY(!m.Sauver(true));
    QCOMPARE(m.code_medecin, 0);
    verifierErreur(
        QStringLiteral("Erreur lors de la sauvegade de la fiche Utilisateur/Médecin\r\nDétails : "),
        QStringLiteral("TCMedecin.Sauver"));
    QVERIFY(!cnx().DansTransaction());
}

// A password the database cannot store fails the save, and the error shown quotes neither the
// password nor its bytes (a strict MySQL cites the refused value).
void TestMedecins::motDePasseAbsentDeLErreur() {
    if (!ouvrir())
        return;
    TCMedecin m = remplir(QString());
    // The emoji lies outside the Basic Multilingual Plane and takes four bytes in UTF-8, which the
    // header comment gives as a value a strict MySQL refuses.
    m.mot_passe_medecin = QStringLiteral("Sésame \U0001F600 secret");
    // A single "Non" answers the retry prompt so that the save gives up.
    messages().reponses.enqueue(MsgResultat::Non); // "Ré-essayer ?"
    QVERIFY(!m.Sauver(true));
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs.first().emplacement, QStringLiteral("TCMedecin.Sauver"));
    // Every message text and the error text are searched; "\\xF0" and "\\x9F" are the escaped
    // forms of the emoji's leading bytes as a server message would print them.
    QStringList textes = messages().textes();
    textes.append(messages().erreurs.first().texte);
    for (const QString& texte : std::as_const(textes))
        for (const char* fragment : {"Sésame", "secret", "\\xF0", "\\x9F", "\U0001F600"})
            QVERIFY2(!texte.contains(QString::fromUtf8(fragment)), qPrintable(texte));
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_MEDECIN")), 0);
}

// Older databases lack adeli, ref_interface, cps_empreinte and cps_numero.
void TestMedecins::colonnesOptionnellesAbsentes() {
    if (!ouvrir())
        return;
    // Drops the four columns, leaving a GLB_MEDECIN that lacks them.
    cnx().Execute(QStringLiteral("ALTER TABLE GLB_MEDECIN DROP adeli, DROP ref_interface, "
                                 "DROP cps_empreinte, DROP cps_numero"),
                  false);
    // insererMedecin binds none of the dropped columns, so it still works on the reduced table.
    insererMedecin(50, QStringLiteral("Ancien"), 1, -1);
    ctx().OublierMedecins();
    QCOMPARE(ctx().Medecins().Count(), 1);
    TCMedecin* ancien = ctx().Medecins().MedecinByIndex(0);
    // The missing columns load as empty text and 0.
    QCOMPARE(ancien->adeli, QString());
    QCOMPARE(ancien->cps_numero, 0);

    ancien->prenom = QStringLiteral("Modifié");
    // adeli now has no column; the save must still succeed and simply not write it.
    ancien->adeli = QStringLiteral("123");
    QVERIFY(ancien->Sauver(true));
    TCMedecin nouveau = remplir(QString());
    QVERIFY(nouveau.Sauver(true));
    QVERIFY(nouveau.code_medecin > 0);
    QVERIFY(messages().erreurs.isEmpty());

    const TLigne l =
        ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), nouveau.code_medecin);
    QCOMPARE(l.value(QStringLiteral("nom")).toString(), nouveau.nom);
    QCOMPARE(l.value(QStringLiteral("cps_empreinte2")).toString(), nouveau.cps_empreinte2);
    // The dropped column is absent from the raw row, so contains is false rather than returning an
    // empty value.
    QVERIFY(!l.contains(QStringLiteral("adeli")));
    QCOMPARE(ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 50)
                 .value(QStringLiteral("prenom"))
                 .toString(),
             QStringLiteral("Modifié"));
}

// --- TCUtilisateur --------------------------------------------------------------------------

void TestMedecins::responsables() {
    if (!ouvrir())
        return;
    insererGroupe(1, QStringLiteral("Médecins"), -1);
    insererGroupe(2, QStringLiteral("Secrétariat"), 0);
    insererMedecin(12, QStringLiteral("Dupont"), 1);
    insererMedecin(15, QStringLiteral("Durand"), 1);
    insererMedecin(20, QStringLiteral("Secrétaire"), 2);
    insererMedecin(21, QStringLiteral("Stagiaire"), 2);
    insererMedecin(22, QStringLiteral("Accueil"), 2);
    // User 20's list has blanks, mixes ";" and "," separators, and includes 99, which no user has;
    // user 22 has only a last choice, 77, which is not in any list.
    insererOption(20, QStringLiteral("LISTE_RESPONSABLES"), 0, QStringLiteral(" 15 ; 12, 99 "));
    insererOption(21, QStringLiteral("LISTE_RESPONSABLES"), 0, QStringLiteral("x;15"));
    insererOption(21, QStringLiteral("DERNIER_RESPONSABLE"), 15);
    insererOption(22, QStringLiteral("DERNIER_RESPONSABLE"), 77);
    ctx().OublierMedecins();

    // Parsing keeps every number in order, unknown codes included, and drops empty or non-numeric
    // parts: ";;abc, 7 ," gives just 7.
    QCOMPARE(TCUtilisateur::CodesResponsables(QStringLiteral("12;15,99")),
             QList<int>({12, 15, 99}));
    QCOMPARE(TCUtilisateur::CodesResponsables(QStringLiteral(";;abc, 7 ,")), QList<int>({7}));

    // Codes 15 and 12, 99 unknown; no last choice yet: the first, and the option is created.
    TCMedecin* m = nullptr;
    QVERIFY(ctx().Medecins().ParCode(20, m));
    {
        TCUtilisateur u(m, ctx().Medecins());
        // Before any choice is made, a user is their own responsible.
        QCOMPARE(u.Responsable, m);
        // Each block loads the options before the responsibles, then chooses, the order these
        // calls are made in here.
        u.Options().Charger();
        u.ChargerResponsables();
        // 99 is dropped for want of a user, and the list keeps the option's order: 15, then 12.
        QCOMPARE(u.Responsables.size(), size_t(2));
        QCOMPARE(u.Responsables[0]->code_medecin, 15);
        QCOMPARE(u.Responsables[1]->code_medecin, 12);
        u.ChoisirDernierResponsable();
        QCOMPARE(u.Responsable->code_medecin, 15);
        const QList<TLigne> l = options(20);
        QCOMPARE(l.size(), 2);
        // Picks the DERNIER_RESPONSABLE row in whichever position it comes back.
        const TLigne& dernier =
            l[0].value(QStringLiteral("mnemonique")) == QStringLiteral("DERNIER_RESPONSABLE")
                ? l[0]
                : l[1];
        QCOMPARE(dernier.value(QStringLiteral("mnemonique")).toString(),
                 QStringLiteral("DERNIER_RESPONSABLE"));
        // The chosen responsible's code is stored as the option's number.
        QCOMPARE(dernier.value(QStringLiteral("num")).toInt(), 15);
    }
    // The last choice is kept when it is in the list.
    QVERIFY(ctx().Medecins().ParCode(21, m));
    {
        TCUtilisateur u(m, ctx().Medecins());
        u.Options().Charger();
        u.ChargerResponsables();
        // "x" is skipped, leaving only 15, which matches the stored last choice.
        QCOMPARE(u.Responsables.size(), size_t(1));
        u.ChoisirDernierResponsable();
        QCOMPARE(u.Responsable->code_medecin, 15);
    }
    // No list: the first doctor of the user list; a last choice outside it gives that one.
    QVERIFY(ctx().Medecins().ParCode(22, m));
    {
        TCUtilisateur u(m, ctx().Medecins());
        u.Options().Charger();
        u.ChargerResponsables();
        QCOMPARE(u.Responsables.size(), size_t(1));
        // Dupont (12) comes before Durand (15) by name, so he is the first doctor; the last
        // choice, 77, is not in the list, so 12 is chosen.
        QCOMPARE(u.Responsables[0]->code_medecin, 12);
        u.ChoisirDernierResponsable();
        QCOMPARE(u.Responsable->code_medecin, 12);
        // No option row is added for user 22.
        QCOMPARE(options(22).size(), 1);
    }
    // A doctor without a list has no one to work for and stays his own.
    QVERIFY(ctx().Medecins().ParCode(15, m));
    {
        TCUtilisateur u(m, ctx().Medecins());
        u.Options().Charger();
        u.ChargerResponsables();
        QVERIFY(u.Responsables.empty());
        u.ChoisirDernierResponsable();
        QCOMPARE(u.Responsable, m);
        QCOMPARE(options(15).size(), 0);
    }
    // The personal option getters create a missing option once.
    {
        TCUtilisateur u(m, ctx().Medecins());
        u.Options().Charger();
        // The true default is stored as -1 on the new row, which gets a positive code.
        TCOptionItem* item = u.OptionBool(QStringLiteral("PEUT_MODELE"), true);
        QCOMPARE(item->valeur_num, -1);
        QVERIFY(item->code_param_medecin > 0);
        // A second getter on an existing option returns the same item, so its default of 5 is
        // ignored.
        QCOMPARE(u.OptionNum(QStringLiteral("PEUT_MODELE"), 5), item);
        QCOMPARE(u.OptionChaine(QStringLiteral("DMP_CONFIG"), QStringLiteral("a=1"))->valeur_chaine,
                 QStringLiteral("a=1"));
        // Option with no default creates the row with 0.
        QCOMPARE(u.Option(QStringLiteral("ITW_ALARM_SVG"))->valeur_num, 0);
        // Three new rows (PEUT_MODELE, DMP_CONFIG, ITW_ALARM_SVG); the choice made earlier added
        // none for user 15.
        QCOMPARE(options(15).size(), 3);
    }
    // Creating options shows no message and no error.
    QVERIFY(messages().textes().isEmpty());
    QVERIFY(messages().erreurs.isEmpty());
}

// A secretary with no list and no doctor in the database gets the message and stays her own
// responsible.
void TestMedecins::secretaireSansMedecin() {
    if (!ouvrir())
        return;
    insererGroupe(2, QStringLiteral("Secrétariat"), 0);
    insererMedecin(20, QStringLiteral("Secrétaire"), 2);
    // A user named Doctor in a staff group, with est_medecin NULL, must not count as a doctor.
    insererMedecin(21, QStringLiteral("Doctor"), 2);
    ctx().OublierMedecins();
    TCMedecin* m = nullptr;
    QVERIFY(ctx().Medecins().ParCode(20, m));
    TCUtilisateur u(m, ctx().Medecins());
    u.Options().Charger();
    u.ChargerResponsables();
    // Exactly one message, the fixed text, is expected.
    QCOMPARE(messages().textes(), QStringList({kTexteSansMedecin}));
    QVERIFY(u.Responsables.empty());
    u.ChoisirDernierResponsable();
    QCOMPARE(u.Responsable, m);
    // No option is written for the secretary.
    QCOMPARE(options(20).size(), 0);
}

// --- TCGroupe, TCGroupes --------------------------------------------------------------------

void TestMedecins::groupesChargerSauvegarder() {
    if (!ouvrir())
        return;
    insererGroupe(3, QStringLiteral("Secrétariat"), 0, 2, 0);
    insererGroupe(5, QStringLiteral("Médecins"), -1, 1, 0);
    insererGroupe(7, QStringLiteral("Anciens"), -1, 3, -1);
    // Group 8 has every column but code and est_medecin NULL.
    insererGroupe(8, QVariant(), 1, QVariant(), QVariant());
    insererMedecin(40, QStringLiteral("Membre"), 5);

    TCGroupes groupes(cnx());
    QVERIFY(groupes.Charger(true, QStringLiteral("code_groupe")));
    QCOMPARE(groupes.Count(), 4);
    TCGroupe* sansNom = groupes.ParCode(8);
    // A NULL label loads as "sans nom", the value 1 reads as a doctors' group, and NULL ordre and
    // inactif load as 0.
    QCOMPARE(sansNom->lib_groupe, QStringLiteral("sans nom"));
    QCOMPARE(sansNom->est_medecin, true);
    QCOMPARE(sansNom->ordre, 0);
    QCOMPARE(sansNom->inactif, 0);
    QCOMPARE(groupes.ParCode(3)->est_medecin, false);
    QCOMPARE(groupes.ParCode(7)->inactif, -1);
    QVERIFY(!groupes.ParCode(4));
    // Group 3 has no users, while group 5 has user 40.
    QVERIFY(groupes.ParCode(3)->EstVide(true));
    QVERIFY(!groupes.ParCode(5)->EstVide(false));

    // Not emptied first.
    QVERIFY(groupes.Charger(false, QStringLiteral("ordre")));
    // 4 + 4: the second load adds the same four groups again.
    QCOMPARE(groupes.Count(), 8);
    TCGroupes liste(cnx());
    QVERIFY(liste.Charger(true, QStringLiteral("lib_groupe")));

    // -7 is deleted and dropped, 0 inserted, the others updated with their order and state.
    liste.ParCode(7)->code_groupe = -7;
    liste.ParCode(3)->lib_groupe = QStringLiteral("Secrétariat d'accueil");
    liste.ParCode(5)->est_medecin = false;
    // Inactive groups are saved among the others, updated and inserted; a doctor flag left as
    // it was is written back as stored (1 for 8).
    liste.ParCode(8)->inactif = -1;
    TCGroupe* nouveau =
        liste.Ajouter(std::make_unique<TCGroupe>(cnx(), 0, QStringLiteral("Kinés"), true, 4, -1));
    QVERIFY(liste.Sauvegarder(true));
    // 4 - 1 + 1: group 7 is removed from the list and the new group joins it with its assigned
    // code.
    QCOMPARE(liste.Count(), 4);
    QVERIFY(nouveau->code_groupe > 0);
    QVERIFY(!liste.ParCode(-7));
    QVERIFY(ligne(QStringLiteral("GLB_GROUPE"), QStringLiteral("code_groupe"), 7).isEmpty());

    struct Attendu {
        int code;
        QString libelle;
        int estMedecin, ordre, inactif;
    };
    // Group 5 now stores 0; group 8 keeps its 1, its NULL order is written as 0 and inactif as -1;
    // the new group stores -1 for true.
    const QList<Attendu> attendus = {{3, QStringLiteral("Secrétariat d'accueil"), 0, 2, 0},
                                     {5, QStringLiteral("Médecins"), 0, 1, 0},
                                     {8, QStringLiteral("sans nom"), 1, 0, -1},
                                     {nouveau->code_groupe, QStringLiteral("Kinés"), -1, 4, -1}};
    for (const Attendu& a : attendus) {
        const TLigne l = ligne(QStringLiteral("GLB_GROUPE"), QStringLiteral("code_groupe"), a.code);
        QCOMPARE(l.value(QStringLiteral("lib_groupe")).toString(), a.libelle);
        QCOMPARE(l.value(QStringLiteral("est_medecin")).toInt(), a.estMedecin);
        QCOMPARE(l.value(QStringLiteral("ordre")).toInt(), a.ordre);
        QCOMPARE(l.value(QStringLiteral("inactif")).toInt(), a.inactif);
    }
    QVERIFY(messages().erreurs.isEmpty());
}

// A failing save rolls back: the rows, the list and the codes are as before.
void TestMedecins::groupesEchec() {
    if (!ouvrir())
        return;
    insererGroupe(5, QStringLiteral("Médecins"), -1, 1, 0);
    insererGroupe(7, QStringLiteral("Anciens"), -1, 3, -1);
    // Processed from the last: 5 updated, 7 deleted, the new one inserted, then 99 fails.
    TCGroupes liste(cnx());
    // Codes -99 and -7 request deletes, 0 an insert, 5 an update; the list is processed from the
    // last item.
    liste.Ajouter(std::make_unique<TCGroupe>(cnx(), -99, QStringLiteral("X"), false));
    liste.Ajouter(std::make_unique<TCGroupe>(cnx(), 0, QStringLiteral("Neuf"), false));
    liste.Ajouter(std::make_unique<TCGroupe>(cnx(), -7, QStringLiteral("Anciens"), true, 3, -1));
    liste.Ajouter(std::make_unique<TCGroupe>(cnx(), 5, QStringLiteral("Changé"), true, 1, 0));
    // Five "Non" answers for any retry prompts.
    for (int i = 0; i < 5; ++i)
        messages().reponses.enqueue(MsgResultat::Non);

    QVERIFY(!liste.Sauvegarder(true));
    verifierErreur(QStringLiteral("Erreur pendant la sauvegarde de la liste des groupes.\r\n"
                                  "Détails : "),
                   QStringLiteral("TCGroupes.Sauvegarder"));
    // After the rollback the list keeps its four items and their codes: the new group is back at 0
    // and -7 is still listed.
    QCOMPARE(liste.Count(), 4);
    QCOMPARE(liste.Item(0)->code_groupe, -99);
    QCOMPARE(liste.Item(1)->code_groupe, 0);
    QCOMPARE(liste.Item(1)->lib_groupe, QStringLiteral("Neuf"));
    QCOMPARE(liste.Item(2)->code_groupe, -7);
    QCOMPARE(liste.Item(3)->code_groupe, 5);
    // Both rows remain and group 5 keeps its label, so the delete of 7 and the update of 5 were
    // undone.
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_GROUPE")), 2);
    QCOMPARE(ligne(QStringLiteral("GLB_GROUPE"), QStringLiteral("code_groupe"), 5)
                 .value(QStringLiteral("lib_groupe"))
                 .toString(),
             QStringLiteral("Médecins"));
    QVERIFY(!cnx().DansTransaction());

    // Without the failing group, the same list saves.
    liste.Item(0)->code_groupe = 0;
    QVERIFY(liste.Sauvegarder(true));
    QCOMPARE(liste.Count(), 3);
    QCOMPARE(compter(QStringLiteral("SELECT count(*) AS n FROM GLB_GROUPE")), 3);
}

// Two stations have the same user loaded. Each save writes only what its station changed: the
// other's N° Adeli stays when this one saves the initials. Both changing the same field: the
// second save is refused with one message naming the user, writes nothing, and the user is read
// again, after which a save goes through.
void TestMedecins::deuxPostes() {
    if (!ouvrir())
        return;
    insererGroupe(1, QStringLiteral("Médecins"), -1);
    insererMedecin(10, QStringLiteral("DUPONT"), 1, -1);
    // A second connection on the same base, so the two lists below are loaded independently, like
    // two stations.
    auto autre = base().autreConnexion();
    QVERIFY(autre);
    TCMedecins ici(cnx()), ailleurs(*autre);
    ici.Charger(QStringLiteral("nom, prenom"));
    ailleurs.Charger(QStringLiteral("nom, prenom"));
    TCMedecin* a = ici.MedecinByIndex(0);
    TCMedecin* b = ailleurs.MedecinByIndex(0);

    // b saves a change to adeli first; a then saves only initiales, and the row must keep b's
    // adeli and the original name.
    b->adeli = QStringLiteral("341234567");
    QVERIFY(b->Sauver(true));
    a->initiales = QStringLiteral("JD");
    QVERIFY(a->Sauver(true));
    TLigne l = ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 10);
    QCOMPARE(l.value(QStringLiteral("initiales")).toString(), QStringLiteral("JD"));
    QCOMPARE(l.value(QStringLiteral("adeli")).toString(), QStringLiteral("341234567"));
    QCOMPARE(l.value(QStringLiteral("nom")).toString(), QStringLiteral("DUPONT"));
    QVERIFY(messages().erreurs.isEmpty());

    // Both stations now change adeli; a also changes titre, and its save must be refused as a
    // whole.
    b->adeli = QStringLiteral("349999999");
    QVERIFY(b->Sauver(true));
    const TLigne avant = ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 10);
    a->adeli = QStringLiteral("340000000");
    a->titre = QStringLiteral("Docteur");
    QVERIFY(!a->Sauver(true));
    QCOMPARE(messages().erreurs.size(), 1);
    // Only the error window is used; no separate message is shown.
    QVERIFY(messages().messages.isEmpty());
    const QString emplacement = QStringLiteral("TCMedecin.Sauver");
    QCOMPARE(messages().erreurs[0].texte,
             TexteErreurApp(nullptr,
                            QStringLiteral("Erreur lors de la sauvegade de la fiche "
                                           "Utilisateur/Médecin\r\nDétails : L'utilisateur "
                                           "DUPONT P10 a été modifié sur un autre poste depuis "
                                           "son chargement : ses données ont été rechargées. "
                                           "Refaites vos modifications."),
                            emplacement));
    // The row is unchanged, titre included, so the refused save wrote nothing.
    QCOMPARE(ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 10), avant);
    // After reloading, a holds b's adeli and the stored empty titre, and matches the row field for
    // field.
    QVERIFY(a->Recharge());
    QCOMPARE(a->adeli, QStringLiteral("349999999"));
    QCOMPARE(a->titre, QString());
    verifierLigne(*a);

    a->adeli = QStringLiteral("340000000");
    // Once reloaded, the same change goes through, keeps the earlier initiales and raises no new
    // error.
    QVERIFY(a->Sauver(true));
    l = ligne(QStringLiteral("GLB_MEDECIN"), QStringLiteral("code_medecin"), 10);
    QCOMPARE(l.value(QStringLiteral("adeli")).toString(), QStringLiteral("340000000"));
    QCOMPARE(l.value(QStringLiteral("initiales")).toString(), QStringLiteral("JD"));
    QCOMPARE(messages().erreurs.size(), 1);
}

// Runs every test slot without creating a GUI application.
QTEST_GUILESS_MAIN(TestMedecins)
#include "tst_medecins.moc"
