// The login on a scratch database: the user list, the last login, the passwords, the session
// (messaging clean-up, shared-record files, responsible doctors), the command-line user and the
// relaunch token, the group selector and the supervisor password, on every backend.

#include "AttenteDialogue.h"

#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "support/BasesTest.h"
#include "support/CapturesAide.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/PasswordDlg.h"
#include "ui/SuperPass.h"
#include "ui/caGroupeSelect.h"
#include "users/CJetonRelance.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"
#include "users/CSession.h"
#include "users/Login.h"
#include "users/SelResponsable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// A default QVariant() carries no type, so these two typed NULLs stand in for it when a column is
// bound. Through ouNull, an integer column gets an integer NULL and a text column gets a text
// NULL.
const QVariant kNullEntier = QVariant(QMetaType::fromType<int>());
const QVariant kNullTexte = QVariant(QMetaType::fromType<QString>());

// These are the message texts the code under test is expected to show. The tests compare them
// character for character with what the scripted message service records, "\r\n" line breaks
// included.
const QString kErrone = QStringLiteral("Mot de passe erroné !");
const QString kIncorrect = QStringLiteral("Mot de passe incorrect !");
const QString kIntrouvable = QStringLiteral("Erreur interne : impossible de retrouver cet "
                                            "utilisateur\r\nConnexion impossible !\r\n"
                                            "Quittez et relancer le programme");
const QString kEspaces =
    QStringLiteral("Un mot de passe ne doit pas commencer ou se terminer par des esspaces ou "
                   "avoir plusieurs espaces consécutifs.");
const QString kDifferentes = QStringLiteral("Les 2 saisies sont différentes !");
const QString kAucunResponsable =
    QStringLiteral("Vous devez sélectionner au moins un médecin responsable !");
// This is the last-login text the login writes. It follows from the clock of the platform doubles,
// so connexionEnregistree can compare it exactly and derniereConnexion can return it from the
// registry case.
const QString kDateConnexion = QStringLiteral("Le 15 mars 2024 à 10:30");

// These are the user rows as the login list shows them: "Nom Prénom", in alphabetical order. Index
// 2 is code 10, Martin; index 0 is 12, Bernard; index 1 is 11, Durand; index 3 is 14, Petit. The
// service accounts 1 and 2 and the inactive user 13 are not listed.
const QStringList kListe = {QStringLiteral("Bernard Léa"), QStringLiteral("Durand Paul"),
                            QStringLiteral("Martin Anne"), QStringLiteral("Petit Luc")};

// Returns v when it holds a value, otherwise the typed null. For example, insererMedecin(11, ...,
// QVariant()) binds a text NULL to mot_passe_medecin instead of an untyped one.
QVariant ouNull(const QVariant& v, const QVariant& null) {
    return v.isValid() ? v : null;
}
} // namespace

// Every slot with a _data twin runs once per row of BasesTest::ajouterDonnees, and ouvrir fetches
// that row's "base" column. For each row, init and cleanup give it a fresh temporary folder, fresh
// platform doubles and a fresh context. m_ctx owns the database, the application context and the
// scripted message service that records messages and password requests.
class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before each test function and before each of its data rows, so every
    // backend starts from an empty folder and new doubles.
    void init();
    // QtTest calls cleanup after each test function and after each data row, even when a check
    // failed.
    void cleanup();

    void listeEtEntete_data() { BasesTest::ajouterDonnees(); }
    void listeEtEntete();
    void derniereConnexion_data() { BasesTest::ajouterDonnees(); }
    void derniereConnexion();
    void connexionEnregistree_data() { BasesTest::ajouterDonnees(); }
    void connexionEnregistree();
    void motDePasse_data() { BasesTest::ajouterDonnees(); }
    void motDePasse();
    void promptAnnuleEtAnnuler_data() { BasesTest::ajouterDonnees(); }
    void promptAnnuleEtAnnuler();
    void pasDeSelection_data() { BasesTest::ajouterDonnees(); }
    void pasDeSelection();
    void nouveauMotDePasse_data() { BasesTest::ajouterDonnees(); }
    void nouveauMotDePasse();
    void codeImpose_data() { BasesTest::ajouterDonnees(); }
    void codeImpose();
    void jetonRelance_data() { BasesTest::ajouterDonnees(); }
    void jetonRelance();
    void secretaireChoisitSesMedecins_data() { BasesTest::ajouterDonnees(); }
    void secretaireChoisitSesMedecins();
    void remplacantCommeNonMedecin_data() { BasesTest::ajouterDonnees(); }
    void remplacantCommeNonMedecin();
    void responsablesInexistants_data() { BasesTest::ajouterDonnees(); }
    void responsablesInexistants();
    void ligneToutNulle_data() { BasesTest::ajouterDonnees(); }
    void ligneToutNulle();
    void messagerieNettoyee_data() { BasesTest::ajouterDonnees(); }
    void messagerieNettoyee();
    void messagerieErreur_data() { BasesTest::ajouterDonnees(); }
    void messagerieErreur();
    void fichiersDmp_data() { BasesTest::ajouterDonnees(); }
    void fichiersDmp();
    void groupeSelect_data() { BasesTest::ajouterDonnees(); }
    void groupeSelect();
    void groupeSelectDeverrouillage_data() { BasesTest::ajouterDonnees(); }
    void groupeSelectDeverrouillage();
    void superviseur_data() { BasesTest::ajouterDonnees(); }
    void superviseur();

    // These slots never call ouvrir. They use a context without a database, so they need no "base"
    // column. Only rechercheIncrementale, teamViewer and imageDeFond have their own data tables.
    void rechercheIncrementale_data();
    void rechercheIncrementale();
    void teamViewer_data();
    void teamViewer();
    void imageDeFond_data();
    void imageDeFond();
    void toucheF1();

private:
    // Returns false when the row's backend could not supply a database. Each caller then returns
    // at once, so the row ends without any check having run.
    bool ouvrir(bool peupler = true);
    void peupler();
    void insererMedecin(int code, const QVariant& nom, const QVariant& prenom, int groupe,
                        const QVariant& motPasse, const QVariant& estMedecin = QVariant(),
                        int inactif = 0, int remplacant = 0);
    void insererOption(int codeMedecin, const QString& mnemo, const QVariant& num,
                       const QVariant& chaine);
    QString valeurOption(int codeMedecin, const QString& mnemo, bool numerique);
    QString motPasseEnBase(int code);
    int compter(const QString& sql);
    // Builds the login dialog on the current context and shows it. The tests can then check
    // isVisible and hand focus and selection to the list as on screen.
    std::unique_ptr<TfLogin> login();
    // A new login as at another start: the user list is read again.
    std::unique_ptr<TfLogin> nouvelleSession();
    // Makes current the single list row whose text is exactly texte. The QVERIFY2 requires exactly
    // one such row and prints the text that was looked for.
    void selectionner(TfLogin& f, const QString& texte);
    // Queues one scripted answer for the next password prompt. Prompts take answers first in,
    // first out. The confirmation is read by new-password prompts, which ask twice. The tests pass
    // 2 as resultat where the prompt is to end cancelled.
    void saisir(const QString& texte, const QString& confirmation = QString(), int resultat = 1);
    // Returns the code of the logged-in user, or 0 when there is no session or the session has no
    // doctor record.
    int codeConnecte() const;

    TBaseTest& base() const { return *m_ctx->base(); }
    // These are the platform doubles: shell folders and opened documents, profile files, the clock
    // and the help requests. The tests read these in place of the real system.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    // This temporary folder holds the shell's "tmp" and "app" folders, the runtime folder and any
    // server or program folders a test creates. It is deleted in cleanup.
    std::unique_ptr<QTemporaryDir> m_dossier;
    // Keeps the caller's XDG_RUNTIME_DIR so that cleanup can put it back after init redirected it.
    QByteArray m_ancienRuntime;
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
    // This is declared last and reset first in cleanup. Per row, ouvrir replaces it with one built
    // on a new database; teamViewer, imageDeFond and toucheF1 replace it with one built without a
    // base.
    std::unique_ptr<TContexteTest> m_ctx;
};

// The doubles come first, because their shell values are pointed at the new folder. The "tmp" and
// "app" folders are created before any test reads them.
void TestLogin::init() {
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    m_dossier = std::make_unique<QTemporaryDir>();
    QDir(m_dossier->path()).mkpath(QStringLiteral("tmp"));
    QDir(m_dossier->path()).mkpath(QStringLiteral("app"));
    m_plateforme->shell.dossierTemporaireValeur = m_dossier->path() + QStringLiteral("/tmp");
    m_plateforme->shell.dossierApplicationValeur = m_dossier->path() + QStringLiteral("/app");
    m_ancienRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder is pointed into the temporary folder, so anything the code under test
    // puts there is removed with that folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dossier->path()));
}

// The context is released first, while the doubles and the folder it may still use exist. Then the
// environment is restored, and the doubles and the folder go last.
void TestLogin::cleanup() {
    m_ctx.reset();
    qputenv("XDG_RUNTIME_DIR", m_ancienRuntime);
    m_plateforme.reset();
    m_dossier.reset();
}

bool TestLogin::ouvrir(bool avecDonnees) {
    // Reads the backend name from the current data row. This needs the "base" column that
    // BasesTest::ajouterDonnees adds.
    QFETCH(QString, base);
    // This is null when the backend cannot be opened, for example when its server is not available
    // to this run.
    m_ctx = TContexteTest::surNouvelleBase(base);
    if (!m_ctx)
        return false;
    // The registry store for the last login is on by default. derniereConnexion and
    // connexionEnregistree switch it per case to reach the file store.
    ctx().LocaleOption().SetMRURegistreActif(true);
    if (avecDonnees)
        peupler();
    return true;
}

// This creates three groups, two service accounts in "Système" and five users who cover the cases
// tested below. Code 10 has a password with an inner blank. Code 11 has no password, code 12 is a
// secretary, code 13 is inactive and code 14 is a replacement doctor.
void TestLogin::peupler() {
    const QString sql = QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, "
                                       "est_medecin, ordre, inactif) VALUES (:c, :l, :e, :o, 0)");
    cnx().Execute(sql, false,
                  {{":c", 1}, {":l", QStringLiteral("Médecins")}, {":e", -1}, {":o", 1}});
    cnx().Execute(sql, false,
                  {{":c", 2}, {":l", QStringLiteral("Secrétariat")}, {":e", 0}, {":o", 2}});
    cnx().Execute(sql, false, {{":c", 3}, {":l", QStringLiteral("Système")}, {":e", 0}, {":o", 3}});
    // est_medecin -9 marks these two as service accounts. kListe shows that the list leaves them
    // out, and superviseur checks their passwords "Super" and "Doc".
    insererMedecin(1, QStringLiteral("Superviseur"), QString(), 3, QStringLiteral("Super"), -9);
    insererMedecin(2, QStringLiteral("doctor"), QString(), 3, QStringLiteral("Doc"), -9);
    insererMedecin(10, QStringLiteral("Martin"), QStringLiteral("Anne"), 1,
                   QStringLiteral("Abc d"));
    // The NULL password sends this user through the new-password path in nouveauMotDePasse.
    insererMedecin(11, QStringLiteral("Durand"), QStringLiteral("Paul"), 1, QVariant());
    insererMedecin(12, QStringLiteral("Bernard"), QStringLiteral("Léa"), 2, QStringLiteral("s"));
    // inactif -1 keeps Zorro out of the list, and codeImpose shows that "-user=" refuses him. The
    // secretary's doctor selection still offers him.
    insererMedecin(13, QStringLiteral("Zorro"), QStringLiteral("Zed"), 1, QStringLiteral("z"),
                   QVariant(), -1);
    // est_remplacant -1: remplacantCommeNonMedecin shows that this user is treated as a non-doctor
    // who must choose a responsible doctor.
    insererMedecin(14, QStringLiteral("Petit"), QStringLiteral("Luc"), 1, QStringLiteral("r"),
                   QVariant(), 0, -1);
}

// Each optional argument that is left invalid is bound as a typed NULL through ouNull. inactif and
// remplacant default to 0, and estMedecin defaults to an integer NULL.
void TestLogin::insererMedecin(int code, const QVariant& nom, const QVariant& prenom, int groupe,
                               const QVariant& motPasse, const QVariant& estMedecin, int inactif,
                               int remplacant) {
    cnx().Execute(
        QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, code_groupe, "
                       "mot_passe_medecin, est_medecin, inactif, est_remplacant) VALUES (:code, "
                       ":nom, :prenom, :groupe, :mp, :est, :inactif, :rempl)"),
        false,
        {{QStringLiteral("code"), code},
         {QStringLiteral("nom"), ouNull(nom, kNullTexte)},
         {QStringLiteral("prenom"), ouNull(prenom, kNullTexte)},
         {QStringLiteral("groupe"), groupe},
         {QStringLiteral("mp"), ouNull(motPasse, kNullTexte)},
         {QStringLiteral("est"), ouNull(estMedecin, kNullEntier)},
         {QStringLiteral("inactif"), inactif},
         {QStringLiteral("rempl"), remplacant}});
}

void TestLogin::insererOption(int codeMedecin, const QString& mnemo, const QVariant& num,
                              const QVariant& chaine) {
    // The static counter gives each inserted option its own key for the whole run, whatever the
    // test or backend. The first call uses 7001.
    static int code = 7000;
    InsererOptionTest(cnx(), ++code, codeMedecin, mnemo, num, chaine);
}

// Returns "<absente>" when the query fails or finds no row. Otherwise it returns the text of
// valeur_num or valeur_chaine. For example, DERNIER_RESPONSABLE for user 12 is read as numeric and
// gives "10".
QString TestLogin::valeurOption(int codeMedecin, const QString& mnemo, bool numerique) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT valeur_num, valeur_chaine FROM "
                                            "OPT_PARAM_MEDECIN WHERE code_medecin = :c AND "
                                            "mnemonique = :m"),
                             rs, 0,
                             {{QStringLiteral("c"), codeMedecin}, {QStringLiteral("m"), mnemo}}) ||
        rs->Eof())
        return QStringLiteral("<absente>");
    return numerique ? rs->AsString(QStringLiteral("valeur_num"))
                     : rs->AsString(QStringLiteral("valeur_chaine"));
}

// Returns "<erreur>" when the query fails, and "<null>" for a SQL NULL, so that a missing password
// and a stored text can be told apart.
QString TestLogin::motPasseEnBase(int code) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT mot_passe_medecin FROM GLB_MEDECIN "
                                            "WHERE code_medecin = :c"),
                             rs, 0, {{QStringLiteral("c"), code}}))
        return QStringLiteral("<erreur>");
    return rs->IsNull(QStringLiteral("mot_passe_medecin"))
               ? QStringLiteral("<null>")
               : rs->AsString(QStringLiteral("mot_passe_medecin"));
}

// The query must name its count column "n". A failed query gives -1, which no expected count uses.
int TestLogin::compter(const QString& sql) {
    std::unique_ptr<TCRecordSet> rs;
    return cnx().OpenRecordSet(sql, rs) ? rs->AsInteger(QStringLiteral("n")) : -1;
}

std::unique_ptr<TfLogin> TestLogin::login() {
    auto f = std::make_unique<TfLogin>(ctx());
    f->show();
    return f;
}

// MatchExactly compares the whole row text, so "Martin Anne" cannot also match a longer name.
void TestLogin::selectionner(TfLogin& f, const QString& texte) {
    const QList<QTreeWidgetItem*> lignes = f.lvUsers->findItems(texte, Qt::MatchExactly);
    QVERIFY2(lignes.size() == 1, qPrintable(texte));
    f.lvUsers->setCurrentItem(lignes.first());
}

// Answers that a test does not use stay queued for later prompts. codeImpose clears the queue
// between cases for this reason.
void TestLogin::saisir(const QString& texte, const QString& confirmation, int resultat) {
    messages().motsDePasse.enqueue({resultat, texte, confirmation});
}

// The two tests on UtilisateurCourant avoid dereferencing a null user or a user without a Medecin
// record.
int TestLogin::codeConnecte() const {
    return ctx().UtilisateurCourant() && ctx().UtilisateurCourant()->Medecin
               ? ctx().UtilisateurCourant()->Medecin->code_medecin
               : 0;
}

// --- The dialog ---------------------------------------------------------------------------------

void TestLogin::listeEtEntete() {
    if (!ouvrir())
        return;
    // The dialog reads the user list from the database when it is built. The checks below
    // therefore see the rows inserted by peupler.
    auto f = login();
    QCOMPARE(f->windowTitle(), QStringLiteral("Identification"));
    QStringList lignes;
    for (int i = 0; i < f->lvUsers->topLevelItemCount(); ++i)
        lignes.append(f->lvUsers->topLevelItem(i)->text(0));
    QCOMPARE(lignes, kListe);
    // Each row keeps the user's code in Qt::UserRole. The third row, Martin Anne, holds 10.
    QCOMPARE(f->lvUsers->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 10);
    QCOMPARE(f->lvUsers->headerItem()->text(0), QStringLiteral("Utilisateurs"));
    QCOMPARE(f->lvUsers->columnCount(), 1);
    // The date label follows the clock of the platform doubles, which is why the text can be
    // compared literally.
    QCOMPARE(f->lDate->text(), QStringLiteral("Nous sommes le 15/03/2024"));
    QCOMPARE(f->lVersion->text(), QStringLiteral("v6.0.1.0"));
    QCOMPARE(f->bOk->text(), QStringLiteral("Se connecter"));
    QVERIFY(f->bOk->isDefault());
    QCOMPARE(f->bCancel->text(), QStringLiteral("Annuler"));
    QCOMPARE(f->BtTeamViewer->text(), QStringLiteral("TeamViewer"));
    QVERIFY(!f->imgLogin->pixmap().isNull());
    QVERIFY(!f->imgFond->pixmap().isNull());
    // The screenshots are written for one backend only, since the dialog looks the same on all of
    // them. The window must be exposed before grab renders it. The same image goes to the captures
    // folder and to the help's capture path.
    if (m_ctx->base()->backend() == QLatin1String("firebird-embarque")) {
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QVERIFY(QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES)));
        const QPixmap capture = f->grab();
        QVERIFY(capture.save(QStringLiteral(TAVADMIN_CAPTURES "/fLogin.png")));
        QVERIFY(capture.save(CheminCaptureAide(kContexteAideLogin)));
    }

    // No error may be reported through the scripted service while the dialog is built.
    QVERIFY(messages().erreurs.isEmpty());
}

std::unique_ptr<TfLogin> TestLogin::nouvelleSession() {
    // The session is closed and the cached doctors are forgotten, so the new dialog reads the user
    // list again. The recorded messages are cleared, so the checks see only this login's messages.
    // The queued password answers are kept.
    ctx().FermerSession();
    ctx().OublierMedecins();
    messages().vider();
    return login();
}

// The last login, from the registry or from the [MRU] section of the Windows folder's
// taravel.ini; the row of its user is preselected.
void TestLogin::derniereConnexion() {
    if (!ouvrir())
        return;
    // A case holds one setup of the last-login stores and what the dialog must then show: the
    // last-user text, the date text and the preselected row. An empty ligne means no row is
    // current.
    struct Cas {
        const char* nom;
        bool registre;
        QStringList mru; // Utilisateur, DernierUtilisateur, DerniereConnection; empty: no file
        QString utilisateur, date, ligne;
    };
    // Tracing the cases: "registre" reads the registry value written below, for code 10, and
    // preselects Martin Anne. "fichier" reads code 12 from the file and preselects Bernard Léa.
    // "code illisible" and "utilisateur disparu" show the file's texts but preselect nothing.
    // "sans fichier" shows the fallback texts.
    const QList<Cas> cas = {
        {"registre", true, {}, QStringLiteral("Anne Martin"), kDateConnexion, kListe[2]},
        {"fichier",
         false,
         {QStringLiteral("12"), QStringLiteral("Léa Bernard"), QStringLiteral("Le 1 mars")},
         QStringLiteral("Léa Bernard"),
         QStringLiteral("Le 1 mars"),
         kListe[0]},
        {"sans fichier", false, {}, QStringLiteral("inconnu"), QStringLiteral("inconnue"), {}},
        {"code illisible",
         false,
         {QStringLiteral("douze"), QStringLiteral("X"), QStringLiteral("Y")},
         QStringLiteral("X"),
         QStringLiteral("Y"),
         {}},
        {"utilisateur disparu",
         false,
         {QStringLiteral("99"), QStringLiteral("X"), QStringLiteral("Y")},
         QStringLiteral("X"),
         QStringLiteral("Y"),
         {}},
    };
    // Written once, before the loop. Only the "registre" case reads it back; the other cases
    // switch the registry store off.
    ctx().LocaleOption().EcrireDerniereConnexion(10, QStringLiteral("Martin"),
                                                 QStringLiteral("Anne"));
    for (const Cas& c : cas) {
        ctx().LocaleOption().SetMRURegistreActif(c.registre);
        // The MRU section is removed at each pass, so a case never sees the entries of the case
        // before it.
        m_plateforme->profils.supprimerSection(QStringLiteral("taravel.ini"),
                                               QStringLiteral("MRU"));
        if (!c.mru.isEmpty()) {
            const QStringList cles = {QStringLiteral("Utilisateur"),
                                      QStringLiteral("DernierUtilisateur"),
                                      QStringLiteral("DerniereConnection")};
            // The three keys are written in the order of the Cas comment, so c.mru[0] is the user
            // code.
            for (int i = 0; i < 3; ++i)
                m_plateforme->profils.definir(QStringLiteral("taravel.ini"), QStringLiteral("MRU"),
                                              cles[i], c.mru[i]);
        }
        auto f = nouvelleSession();
        QCOMPARE(f->eDernierUtilisateur->text(), c.utilisateur);
        QCOMPARE(f->eDerniereConnexion->text(), c.date);
        QTreeWidgetItem* courant = f->lvUsers->currentItem();
        QCOMPARE(courant ? courant->text(0) : QString(), c.ligne);
        QVERIFY2(messages().erreurs.isEmpty(), c.nom);
    }
    // An unreadable file is ignored: nothing preselected, nothing reported.
    m_plateforme->profils.rendreIllisible(QStringLiteral("taravel.ini"));
    auto f = nouvelleSession();
    QCOMPARE(f->lvUsers->currentItem(), nullptr);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestLogin::connexionEnregistree() {
    if (!ouvrir())
        return;
    // The same login is checked against each store in turn. LireDerniereConnexion reads the store
    // that is active for the pass.
    for (const bool registre : {true, false}) {
        ctx().LocaleOption().SetMRURegistreActif(registre);
        auto f = nouvelleSession();
        selectionner(*f, kListe[2]);
        saisir(QStringLiteral("Abc d"));
        f->bOkClick();
        QCOMPARE(codeConnecte(), 10);
        QString code, utilisateur, date;
        Session::LireDerniereConnexion(ctx().LocaleOption(), code, utilisateur, date);
        // The stored code is text, and the user's display name is "Prénom Nom", while the list
        // shows "Nom Prénom".
        QCOMPARE(code, QStringLiteral("10"));
        QCOMPARE(utilisateur, QStringLiteral("Anne Martin"));
        QCOMPARE(date, kDateConnexion);
        // The other store is left alone.
        const bool fichierEcrit = m_plateforme->profils.existe(QStringLiteral("taravel.ini"));
        QCOMPARE(fichierEcrit, !registre);
    }
}

// Passwords are compared exactly: case and blanks count; the user may try again without limit.
void TestLogin::motDePasse() {
    if (!ouvrir())
        return;
    // The first case succeeds at once. The second fails twice on letter case. The third fails five
    // times on blanks, a shorter text and an empty entry. Every case ends with the right password,
    // so the loop always finishes logged in.
    const QList<QStringList> cas = {
        {QStringLiteral("Abc d")},
        {QStringLiteral("abc d"), QStringLiteral("ABC D"), QStringLiteral("Abc d")},
        {QStringLiteral("Abc d "), QStringLiteral(" Abc d"), QStringLiteral("Abc  d"),
         QStringLiteral("Abc"), QString(), QStringLiteral("Abc d")},
    };
    for (const QStringList& saisies : cas) {
        auto f = nouvelleSession();
        selectionner(*f, kListe[2]);
        for (int i = 0; i < saisies.size(); ++i) {
            saisir(saisies[i]);
            f->bOkClick();
            // After every entry but the last, the dialog must still be open with no user logged
            // in. There is no limit on the number of attempts.
            if (i + 1 < saisies.size()) {
                QVERIFY(f->isVisible());
                QVERIFY(!ctx().UtilisateurCourant());
            }
        }
        // One kErrone per wrong entry, and one request per entry. For the three entries of the
        // second case: two messages and three requests.
        QCOMPARE(messages().textes(), QStringList(saisies.size() - 1, kErrone));
        QCOMPARE(messages().demandesMotDePasse.size(), saisies.size());
        const DemandeMotDePasse& d = messages().demandesMotDePasse.first();
        QCOMPARE(d.genre, GenreMotDePasse::Saisie);
        QCOMPARE(d.titre, QStringLiteral("Mot de passe"));
        QCOMPARE(codeConnecte(), 10);
        // A doctor logging in is his own responsible doctor, so no selection dialog is shown.
        QCOMPARE(ctx().UtilisateurCourant()->Responsable->code_medecin, 10);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(!f->isVisible());
    }
}

void TestLogin::promptAnnuleEtAnnuler() {
    if (!ouvrir())
        return;
    auto f = login();
    selectionner(*f, kListe[2]);
    // Answering the prompt with 2 cancels it. The dialog stays open, no message is shown and
    // nobody is logged in.
    saisir(QString(), QString(), 2);
    f->bOkClick();
    QVERIFY(f->isVisible());
    QVERIFY(!ctx().UtilisateurCourant());
    QVERIFY(messages().messages.isEmpty());
    // A real click on "Annuler" hides the login panel, marks the dialog cancelled and rejects it.
    QTest::mouseClick(f->bCancel, Qt::LeftButton);
    QVERIFY(f->Annule());
    QVERIFY(f->pLogin->isHidden());
    QCOMPARE(f->result(), int(QDialog::Rejected));
    QVERIFY(!ctx().UtilisateurCourant());
}

void TestLogin::pasDeSelection() {
    if (!ouvrir())
        return;
    auto f = login();
    // With nothing selected, "Se connecter" reports "Pas de sélection" and shows no prompt.
    f->lvUsers->clearSelection();
    f->bOkClick();
    QCOMPARE(messages().textes(), QStringList{QStringLiteral("Pas de sélection")});
    QVERIFY(messages().demandesMotDePasse.isEmpty());
    QVERIFY(f->isVisible());

    // The row the list makes current when it takes the focus is selected with it: what the user
    // sees highlighted is what "Se connecter" takes.
    f->lvUsers->setCurrentItem(nullptr);
    const QModelIndex premiere = f->lvUsers->model()->index(0, 0);
    // NoUpdate asks the selection model not to select. The check that follows therefore proves
    // that the list itself selects the row it makes current.
    f->lvUsers->selectionModel()->setCurrentIndex(premiere, QItemSelectionModel::NoUpdate);
    QVERIFY(f->lvUsers->topLevelItem(0)->isSelected());
}

// A user without password defines one (the three rules apply) and is logged in at once; at the
// next start, the new password is asked.
void TestLogin::nouveauMotDePasse() {
    if (!ouvrir())
        return;
    // The history must be active for the TAV_HISTORIQUE row checked below to be written.
    QCOMPARE(ctx().Connexion().Historique().Verifier(), THistorique::Etat::Actif);
    auto f = login();
    selectionner(*f, kListe[1]);
    // The first prompt is cancelled, so the stored password stays NULL and the dialog stays open.
    saisir(QString(), QString(), 2);
    f->bOkClick();
    QVERIFY(!ctx().UtilisateurCourant());
    QVERIFY(f->isVisible());
    QCOMPARE(motPasseEnBase(11), QStringLiteral("<null>"));

    // These four pairs are all taken by the one click below. "  " is refused as empty, "mot  de
    // passe" is refused for its double blank and the third pair differs in letter case. Only the
    // fourth is stored, so three messages are shown.
    saisir(QStringLiteral("  "), QStringLiteral("  "));
    saisir(QStringLiteral("mot  de passe"), QStringLiteral("mot  de passe"));
    saisir(QStringLiteral("mot de passe"), QStringLiteral("Mot de passe"));
    saisir(QStringLiteral("mot de passe"), QStringLiteral("mot de passe"));
    f->bOkClick();
    QCOMPARE(messages().textes(),
             (QStringList{QStringLiteral("Il n'est pas possible d'avoir un mot de passe vide."),
                          kEspaces, kDifferentes}));
    // Two requests: the cancelled one above and one "Nouveau" request. The checks expect all four
    // pairs to be taken within that one request.
    QCOMPARE(messages().demandesMotDePasse.size(), 2);
    QCOMPARE(messages().demandesMotDePasse.last().genre, GenreMotDePasse::Nouveau);
    QCOMPARE(messages().demandesMotDePasse.last().titre, QStringLiteral("Nouveau Mot de passe "));
    QCOMPARE(codeConnecte(), 11);
    QCOMPARE(motPasseEnBase(11), QStringLiteral("mot de passe"));
    // The user's first password is recorded under the user's name, without its value.
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(ctx().Connexion().OpenRecordSet(
        QStringLiteral("SELECT code_medecin, utilisateur, poste, ecran, operation, nom_table, cle, "
                       "valeurs FROM TAV_HISTORIQUE ORDER BY code_historique"),
        rs));
    QStringList historique;
    for (const char* c :
         {"code_medecin", "utilisateur", "poste", "ecran", "operation", "nom_table", "cle"})
        historique << rs->AsStringOu(QLatin1String(c)).trimmed();
    // One history row: operation "M" on GLB_MEDECIN, key 11, on this computer, under the screen
    // name "Identification". The user is written as "NOM Prénom".
    QCOMPARE(historique, (QStringList{"11", "DURAND Paul", NomOrdinateur(), "Identification", "M",
                                      "GLB_MEDECIN", "11"}));
    const QString valeurs = rs->AsStringOu(QStringLiteral("valeurs"));
    // The changed column is listed as a secret entry, and the next check requires that the
    // password text itself is absent from the stored values.
    QVERIFY2(valeurs.contains(QLatin1String("{\"colonne\":\"mot_passe_medecin\",\"secret\":true}")),
             qPrintable(valeurs));
    QVERIFY(!valeurs.contains(QLatin1String("mot de passe")));

    // At the next start the user has a password, so one ordinary entry prompt (Saisie) is enough.
    f = nouvelleSession();
    selectionner(*f, kListe[1]);
    saisir(QStringLiteral("mot de passe"));
    f->bOkClick();
    QCOMPARE(codeConnecte(), 11);
    QCOMPARE(messages().demandesMotDePasse.size(), 1);
    QCOMPARE(messages().demandesMotDePasse.first().genre, GenreMotDePasse::Saisie);
}

// "-user=": the list is not used, but the user's password is asked; the prompt comes back
// after a wrong password, as the dialog would.
void TestLogin::codeImpose() {
    if (!ouvrir())
        return;
    // A case holds the imposed user code, the queued answers, the messages expected in order and
    // the code expected to be logged in, where 0 means the login is refused.
    struct Cas {
        int code;
        QStringList saisies;
        QStringList messages;
        int connecte;
    };
    // Tracing the last case: "x" gives kErrone, the prompt comes back, finds the queue empty and
    // is cancelled. Nobody is logged in and the dialog is rejected. Codes 999, 1 and 13 fail
    // before any prompt with kIntrouvable, so their queued answers are never read.
    const QList<Cas> cas = {
        {999, {}, {kIntrouvable}, 0},
        // The service accounts and the inactive users are not offered by the list either.
        {1, {QStringLiteral("Super")}, {kIntrouvable}, 0},
        {13, {QStringLiteral("z")}, {kIntrouvable}, 0},
        {10, {QStringLiteral("Abc d")}, {}, 10},
        {10,
         {QStringLiteral("x"), QStringLiteral("abc d"), QStringLiteral("Abc d")},
         {kErrone, kErrone},
         10},
        {10, {QStringLiteral("x")}, {kErrone}, 0}, // then the prompt is cancelled
    };
    for (const Cas& c : cas) {
        ctx().FermerSession();
        messages().vider();
        // Cases that fail before the prompt leave their answers queued. Without clearing, those
        // answers would feed the next case's prompt.
        messages().motsDePasse.clear();
        TfLogin f(ctx());
        // With an imposed user code, bOkClick does not look at the list selection.
        f.CodeUtilisateurImpose = c.code;
        for (const QString& s : c.saisies)
            saisir(s);
        f.bOkClick();
        QCOMPARE(messages().textes(), c.messages);
        QCOMPARE(codeConnecte(), c.connecte);
        // The dialog is accepted exactly when a user ends logged in, and rejected otherwise.
        QCOMPARE(f.result(), int(c.connecte ? QDialog::Accepted : QDialog::Rejected));
        // The kIntrouvable cases never reach a prompt. In every other case the first prompt names
        // the user, "Anne Martin".
        if (c.connecte == 0 && !c.messages.isEmpty() && c.messages.first() == kIntrouvable)
            QVERIFY(messages().demandesMotDePasse.isEmpty());
        else
            QCOMPARE(messages().demandesMotDePasse.first().titre,
                     QStringLiteral("Mot de passe : Anne Martin"));
    }
}

// The elevated instance receives a token for the login already made: accepted once, for that
// user, before it expires; otherwise the password is asked.
void TestLogin::jetonRelance() {
    if (!ouvrir())
        return;
    struct Cas {
        const char* nom;
        int codeJeton;
        int secondes;
        bool sansMotDePasse;
    };
    // Tracing the cases: "valide" is a token for user 10, five seconds old, and only its first use
    // logs in without a prompt. "autre utilisateur" is a token for 12 presented for 10. "expiré"
    // is one second past TCJetonRelance::DureeSecondes. Each of the last two leads to a prompt
    // that is cancelled.
    const QList<Cas> cas = {{"valide", 10, 5, true},
                            {"autre utilisateur", 12, 0, false},
                            {"expiré", 10, TCJetonRelance::DureeSecondes + 1, false}};
    for (const Cas& c : cas) {
        ctx().FermerSession();
        messages().vider();
        // The token is created before the clock moves, so its age is exactly c.secondes, whatever
        // earlier cases advanced.
        const QString jeton = TCJetonRelance::Creer(c.codeJeton);
        m_plateforme->horloge.avancer(c.secondes);
        // The same token is presented twice. The second use must always fall back to a prompt,
        // which shows that a token is accepted once at most.
        for (int usage = 0; usage < 2; ++usage) {
            TfLogin f(ctx());
            f.CodeUtilisateurImpose = 10;
            f.JetonRelance = jeton;
            f.bOkClick(); // no password queued: a prompt is cancelled
            // The "valide" case logs in on its first use only. Every other pass shows one prompt,
            // and since nothing is queued that prompt is cancelled and nobody is logged in.
            const bool attendu = c.sansMotDePasse && usage == 0;
            QVERIFY2((codeConnecte() == 10) == attendu, c.nom);
            QCOMPARE(messages().demandesMotDePasse.size(), attendu ? 0 : 1);
            messages().vider();
            ctx().FermerSession();
        }
    }
}

// --- The session ------------------------------------------------------------------------------

// A secretary's first login: the doctor selection, without cancel, insists on a choice.
void TestLogin::secretaireChoisitSesMedecins() {
    if (!ouvrir())
        return;
    // The history must be active for the option rows checked after the login.
    QCOMPARE(ctx().Connexion().Historique().Verifier(), THistorique::Etat::Actif);
    auto f = login();
    selectionner(*f, kListe[0]);
    saisir(QStringLiteral("s"));
    QStringList lignes, messagesAvantChoix;
    bool annulerVisible = true, resteOuvert = false;
    QString titre, invite;
    // The callback runs when the doctor selection dialog appears. attente.fois() counts its runs.
    // The callback records the dialog's texts and rows, then tries "OK" with nothing selected and
    // tries to close the dialog. Only after that does it pick rows 1 and 2 and confirm.
    TAttenteDialogue<TfSelResponsable> attente([&](TfSelResponsable* d) {
        titre = d->windowTitle();
        invite = d->lInvite->text();
        annulerVisible = d->bCancel->isVisible();
        for (int i = 0; i < d->lbMedecins->count(); ++i)
            lignes.append(d->lbMedecins->item(i)->text());
        d->bOk->click();
        d->reject(); // Escape or the close cross
        resteOuvert = d->isVisible();
        messagesAvantChoix = messages().textes();
        // The rows are Durand 11, Martin 10 and Zorro 13, so rows 1 and 2 store "10;13", in list
        // order.
        d->lbMedecins->item(1)->setSelected(true);
        d->lbMedecins->item(2)->setSelected(true);
        d->bOk->click();
    });
    f->bOkClick();
    QCOMPARE(attente.fois(), 1);
    QCOMPARE(titre, QStringLiteral("Sélection de Médecins"));
    QCOMPARE(invite, QStringLiteral("Sélectionner les médecins pour lesquels \n"
                                    "vous êtes succeptible de travailler :"));
    QVERIFY(!annulerVisible);
    QVERIFY(resteOuvert);
    // Doctors who are not replacement doctors, inactive ones included; no service account.
    QCOMPARE(lignes, (QStringList{QStringLiteral("Durand Paul"), QStringLiteral("Martin Anne"),
                                  QStringLiteral("Zorro Zed")}));
    // The empty "OK" gives the one message, and the close attempt adds none.
    QCOMPARE(messagesAvantChoix, QStringList{kAucunResponsable});
    QCOMPARE(codeConnecte(), 12);
    QCOMPARE(valeurOption(12, QStringLiteral("LISTE_RESPONSABLES"), false),
             QStringLiteral("10;13"));
    QCOMPARE(ctx().UtilisateurCourant()->Responsables.size(), size_t(2));
    // The first chosen doctor, 10, becomes the current responsible doctor and is stored as
    // DERNIER_RESPONSABLE.
    QCOMPARE(ctx().UtilisateurCourant()->Responsable->code_medecin, 10);
    QCOMPARE(valeurOption(12, QStringLiteral("DERNIER_RESPONSABLE"), true), QStringLiteral("10"));
    // Each option the login writes names the screen that wrote it.
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(ctx().Connexion().OpenRecordSet(
        QStringLiteral("SELECT libelle, ecran FROM TAV_HISTORIQUE WHERE nom_table = "
                       "'OPT_PARAM_MEDECIN' ORDER BY code_historique"),
        rs));
    QStringList ecrans;
    for (; !rs->Eof(); rs->Next())
        ecrans << rs->AsStringOu(QStringLiteral("libelle")) + QStringLiteral(" : ") +
                      rs->AsStringOu(QStringLiteral("ecran"));
    QCOMPARE(ecrans, (QStringList{QStringLiteral("LISTE_RESPONSABLES : Sélection de Médecins"),
                                  QStringLiteral("DERNIER_RESPONSABLE : Identification")}));

    // The next login finds the choice: no dialog, the same selection offered when shown.
    f = nouvelleSession();
    selectionner(*f, kListe[0]);
    saisir(QStringLiteral("s"));
    TAttenteDialogue<TfSelResponsable> jamais([](TfSelResponsable* d) { d->bOk->click(); });
    f->bOkClick();
    // LISTE_RESPONSABLES is already stored, so the selection dialog is never shown. A fresh dialog
    // built on the context preselects rows 1 and 2.
    QCOMPARE(jamais.fois(), 0);
    QCOMPARE(codeConnecte(), 12);
    TfSelResponsable selection(ctx());
    QList<bool> choisis;
    for (int i = 0; i < selection.lbMedecins->count(); ++i)
        choisis.append(selection.lbMedecins->item(i)->isSelected());
    QCOMPARE(choisis, (QList<bool>{false, true, true}));
}

void TestLogin::remplacantCommeNonMedecin() {
    if (!ouvrir())
        return;
    auto f = login();
    selectionner(*f, kListe[3]);
    saisir(QStringLiteral("r"));
    // Petit, a replacement doctor, gets the selection dialog like a secretary. Row 0 is Durand,
    // code 11.
    TAttenteDialogue<TfSelResponsable> attente([](TfSelResponsable* d) {
        d->lbMedecins->item(0)->setSelected(true);
        d->bOk->click();
    });
    f->bOkClick();
    QCOMPARE(attente.fois(), 1);
    QCOMPARE(codeConnecte(), 14);
    QCOMPARE(ctx().UtilisateurCourant()->Responsable->code_medecin, 11);
}

// LISTE_RESPONSABLES naming users that do not exist: no dialog, the first doctor stands in.
void TestLogin::responsablesInexistants() {
    if (!ouvrir())
        return;
    // The codes 998 and 999 match no user, so the stored list yields nobody.
    insererOption(12, QStringLiteral("LISTE_RESPONSABLES"), 0, QStringLiteral("998;999"));
    auto f = login();
    selectionner(*f, kListe[0]);
    saisir(QStringLiteral("s"));
    TAttenteDialogue<TfSelResponsable> jamais([](TfSelResponsable* d) { d->bOk->click(); });
    f->bOkClick();
    QCOMPARE(jamais.fois(), 0);
    QCOMPARE(codeConnecte(), 12);
    QCOMPARE(ctx().UtilisateurCourant()->Responsables.size(), size_t(1));
    // With no valid code left, the first doctor of the list order, Durand 11, becomes the only
    // responsible doctor. No error is reported.
    QCOMPARE(ctx().UtilisateurCourant()->Responsable->code_medecin, 11);
    QVERIFY(messages().erreurs.isEmpty());
}

// A GLB_MEDECIN row whose every column but the key is NULL is listed and can log in.
void TestLogin::ligneToutNulle() {
    if (!ouvrir())
        return;
    // Only the key is set. Name, first name, group, password and flags are all NULL.
    cnx().Execute(QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin) VALUES (20)"), false);
    auto f = login();
    QCOMPARE(f->lvUsers->topLevelItemCount(), kListe.size() + 1);
    // The NULL name and first name are joined into a single blank, which sorts before every other
    // row.
    QCOMPARE(f->lvUsers->topLevelItem(0)->text(0), QStringLiteral(" "));
    f->lvUsers->setCurrentItem(f->lvUsers->topLevelItem(0));
    // The NULL password leads to the new-password path, which takes "nul" twice and stores it.
    saisir(QStringLiteral("nul"), QStringLiteral("nul"));
    TAttenteDialogue<TfSelResponsable> attente([](TfSelResponsable* d) {
        d->lbMedecins->item(0)->setSelected(true);
        d->bOk->click();
    });
    f->bOkClick();
    QCOMPARE(codeConnecte(), 20);
    QCOMPARE(motPasseEnBase(20), QStringLiteral("nul"));
    // The messaging context takes the same joined blank as its text.
    QCOMPARE(ctx().Messagerie()->texte, QStringLiteral(" "));
    QVERIFY(messages().erreurs.isEmpty());
}

void TestLogin::messagerieNettoyee() {
    if (!ouvrir())
        return;
    const QString sql = QStringLiteral("INSERT INTO WRK_MESSAGE (code_message, code_destinataire, "
                                       "persistance, status) VALUES (:c, :d, :p, :s)");
    // Each row is code, recipient, persistence, status. Only row 1 has recipient 10, persistence
    // -1 and status 1, and the login of user 10 deletes only that row. Row 2 differs in
    // persistence, row 3 in status and row 4 in recipient, so three rows remain.
    const QList<QList<int>> lignes = {
        {1, 10, -1, 1}, {2, 10, 0, 1}, {3, 10, -1, 0}, {4, 11, -1, 1}};
    for (const QList<int>& l : lignes)
        cnx().Execute(sql, false, {{":c", l[0]}, {":d", l[1]}, {":p", l[2]}, {":s", l[3]}});
    auto f = login();
    selectionner(*f, kListe[2]);
    saisir(QStringLiteral("Abc d"));
    f->bOkClick();
    QCOMPARE(ctx().Messagerie()->code_medecin, 10);
    QCOMPARE(ctx().Messagerie()->texte, QStringLiteral("Anne Martin"));
    QCOMPARE(compter(QStringLiteral("SELECT COUNT(*) AS n FROM WRK_MESSAGE")), 3);
    QCOMPARE(
        compter(QStringLiteral("SELECT COUNT(*) AS n FROM WRK_MESSAGE WHERE code_message = 1")), 0);
}

void TestLogin::messagerieErreur() {
    if (!ouvrir())
        return;
    // With the messaging table gone, the clean-up query fails at login.
    cnx().Execute(QStringLiteral("DROP TABLE WRK_MESSAGE"), false);
    auto f = login();
    selectionner(*f, kListe[2]);
    saisir(QStringLiteral("Abc d"));
    f->bOkClick();
    // The login still succeeds. The failure is reported once, under the clean-up method's place
    // name.
    QCOMPARE(codeConnecte(), 10);
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCMessagerie.SupprimerUnlogged"));
    QVERIFY(messages().erreurs[0].texte.contains(
        QStringLiteral("Erreur lors du nettoyage de la messagerie.\r\nmessage : ")));
}

// The shared-record support files of the practice's DMP folder go to the station's temporary
// folder; the DMP folder is created when missing.
void TestLogin::fichiersDmp() {
    if (!ouvrir())
        return;
    const QString serveur = m_dossier->path() + QStringLiteral("/serveur");
    const QString dmp = serveur + QStringLiteral("/DMP");
    // This is the station folder the files are copied to, under the temporary folder that init
    // gave to the shell double.
    const QString tavtmp = m_dossier->path() + QStringLiteral("/tmp/tavtmp/");
    // The practice's server folder is set before the login, and the DMP folder is then expected
    // under it.
    cnx().Params().ServerDir = serveur;
    QVERIFY(QDir().mkpath(serveur));
    auto f = login();
    selectionner(*f, kListe[2]);
    saisir(QStringLiteral("Abc d"));
    // The first login creates the missing DMP folder. That folder is empty, so nothing is copied.
    f->bOkClick();
    QVERIFY(QDir(dmp).exists());
    QVERIFY(!QFile::exists(tavtmp + QStringLiteral("cda.css")));

    for (const QString& nom :
         {QStringLiteral("cda.css"), QStringLiteral("style.xsl"), QStringLiteral("autre.xsl")}) {
        QFile fichier(dmp + QLatin1Char('/') + nom);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(nom.toUtf8());
    }
    // A link planted where a copy goes is replaced, not written through.
    const QString victime = m_dossier->path() + QStringLiteral("/victime");
    {
        QFile fichier(victime);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write("à garder");
    }
    // The link points from the copy's target name to a file outside the station folder, so writing
    // through it would change that file.
    QVERIFY(QFile::link(victime, tavtmp + QStringLiteral("style.xsl")));
    f = nouvelleSession();
    selectionner(*f, kListe[2]);
    saisir(QStringLiteral("Abc d"));
    f->bOkClick();
    QFile copie(tavtmp + QStringLiteral("style.xsl"));
    QVERIFY(copie.open(QIODevice::ReadOnly));
    // The copy holds the DMP file's content and is a plain file. The file the link pointed at
    // keeps its own content.
    QCOMPARE(copie.readAll(), QByteArray("style.xsl"));
    QVERIFY(!QFileInfo(tavtmp + QStringLiteral("style.xsl")).isSymLink());
    QFile garde(victime);
    QVERIFY(garde.open(QIODevice::ReadOnly));
    QCOMPARE(garde.readAll(), QByteArray("à garder"));
    QVERIFY(QFile::exists(tavtmp + QStringLiteral("cda.css")));
    // cda.css is copied too, and autre.xsl is not, so only the named support files are taken.
    QVERIFY(!QFile::exists(tavtmp + QStringLiteral("autre.xsl")));
    QVERIFY(messages().erreurs.isEmpty());
}

// --- The group selector and the supervisor ----------------------------------------------------

void TestLogin::groupeSelect() {
    if (!ouvrir())
        return;
    TCMedecin* secretaire = nullptr;
    QVERIFY(ctx().Medecins().ParCode(12, secretaire));
    // A session is opened directly for the secretary, with no responsible doctors and no login
    // dialog.
    ctx().OuvrirSession(*secretaire, {});
    for (const bool avecSysteme : {false, true}) {
        TccGroupeSelect cadre(ctx());
        cadre.Initialiser(avecSysteme);
        QStringList libelles;
        for (int i = 0; i < cadre.cbGroupe->count(); ++i)
            libelles.append(cadre.cbGroupe->itemText(i));
        QStringList attendus = {QStringLiteral("Médecins"), QStringLiteral("Secrétariat")};
        if (avecSysteme)
            attendus.append(QStringLiteral("Système"));
        // The "Système" group is offered only when Initialiser is given true. The list follows the
        // groups' order column.
        QCOMPARE(libelles, attendus);
        QCOMPARE(cadre.cbGroupe->currentText(), QStringLiteral("Secrétariat"));
        // Without the supervisor password, the selector is locked on the user's own group,
        // "Secrétariat", code 2.
        QVERIFY(!cadre.cbGroupe->isEnabled());
        QCOMPARE(cadre.GetGroupe(), 2);
        QCOMPARE(cadre.lGroupe->text(), QStringLiteral("Groupe : "));
    }
    QVERIFY(messages().erreurs.isEmpty());

    // A user whose group is not offered.
    secretaire->code_groupe = 3;
    TccGroupeSelect cadre(ctx());
    cadre.Initialiser(false);
    // GetGroupe then returns 0. Initialiser and GetGroupe each report one error, in that order.
    QCOMPARE(cadre.GetGroupe(), 0);
    QCOMPARE(messages().erreurs.size(), 2);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("caGroupeSelect.Initialiser"));
    QVERIFY(messages().erreurs[0].texte.endsWith(
        QStringLiteral("Impossible de retrouver le groupe de l'utilisateur en cours !")));
    QCOMPARE(messages().erreurs[1].emplacement, QStringLiteral("TccGroupeSelect.GetGroupe"));
    QVERIFY(messages().erreurs[1].texte.endsWith(
        QStringLiteral("Il y a eu un problème dans la gestion de la sélection du groupe.")));
}

// Given once in a group selector, the supervisor password unlocks every selector of the run.
void TestLogin::groupeSelectDeverrouillage() {
    if (!ouvrir())
        return;
    TCMedecin* medecin = nullptr;
    QVERIFY(ctx().Medecins().ParCode(10, medecin));
    ctx().OuvrirSession(*medecin, {});
    TccGroupeSelect cadre(ctx());
    cadre.Initialiser(false);
    // The spy counts OnDeverrouiller emissions, which happen only when the selector is unlocked.
    QSignalSpy deverrouille(&cadre, &TccGroupeSelect::OnDeverrouiller);
    saisir(QStringLiteral("faux"));
    cadre.bUnLock->click();
    // A wrong password gives kIncorrect followed by the explanation, and the selector, the context
    // flag and the signal all stay unchanged.
    QCOMPARE(messages().textes(),
             (QStringList{kIncorrect,
                          QStringLiteral("Il faut le mode de passe Superviseur pour accéder au "
                                         "paramétrage des autres groupes.")}));
    QVERIFY(!cadre.cbGroupe->isEnabled());
    QVERIFY(!ctx().SuperviseurDeverrouille);
    QCOMPARE(deverrouille.count(), 0);

    // The blanks around "Super" are ignored. The selector unlocks, the context remembers it and
    // the signal is emitted once.
    saisir(QStringLiteral(" Super "));
    cadre.bUnLock->click();
    QVERIFY(cadre.cbGroupe->isEnabled());
    QVERIFY(ctx().SuperviseurDeverrouille);
    QCOMPARE(deverrouille.count(), 1);

    // A second selector on the same context unlocks without a prompt. The two requests counted are
    // both from the first selector.
    TccGroupeSelect autre(ctx());
    autre.Initialiser(false);
    autre.bUnLock->click();
    QVERIFY(autre.cbGroupe->isEnabled());
    QCOMPARE(messages().demandesMotDePasse.size(), 2);
}

// The supervisor's stored password, typed with blanks around it, is accepted; without a
// "superviseur" row the check never succeeds.
void TestLogin::superviseur() {
    if (!ouvrir())
        return;
    QString texte;
    // "super" fails on letter case and produces kIncorrect. The second answer, with a tab and
    // blanks around it, is accepted.
    saisir(QStringLiteral("super"));
    saisir(QStringLiteral("\t Super  "));
    QVERIFY(DemanderMotPasseSuperviseur(ctx().Medecins(), 0, texte));
    QCOMPARE(messages().textes(), QStringList{kIncorrect});
    saisir(QStringLiteral("Doc "));
    // The second service account's password "Doc" is accepted with a trailing blank.
    QVERIFY(DemanderMotPasseDoctor(ctx().Medecins(), 0, texte));

    cnx().Execute(QStringLiteral("DELETE FROM GLB_MEDECIN WHERE code_medecin = 1"), false);
    // The cached doctors are forgotten so that the deleted supervisor row is not found in the
    // cache.
    ctx().OublierMedecins();
    messages().vider();
    // Even the stored text "Super" is refused without the row. The three answers give three
    // kIncorrect, and the next prompt finds the queue empty.
    for (const QString& s : {QStringLiteral("Super"), QString(), QStringLiteral(" ")})
        saisir(s);
    QVERIFY(!DemanderMotPasseSuperviseur(ctx().Medecins(), 0, texte));
    QCOMPARE(messages().textes(), QStringList(3, kIncorrect));
}

// --- Without a database -----------------------------------------------------------------------

void TestLogin::rechercheIncrementale_data() {
    // Tracing the rows: "du" starts row 1, Durand. "MAR" matches row 2 regardless of letter case.
    // "BERNARD LÉA" matches row 0 with the accented capital. "petit luc et autres" is compared
    // over "petit luc", the length of row 3. "x" matches nothing, which gives -1.
    QTest::addColumn<QString>("saisie");
    QTest::addColumn<int>("ligne");
    QTest::newRow("début") << QStringLiteral("du") << 1;
    QTest::newRow("casse") << QStringLiteral("MAR") << 2;
    QTest::newRow("accents") << QStringLiteral("BERNARD LÉA") << 0;
    // Compared over the shorter of the two texts.
    QTest::newRow("plus long que la ligne") << QStringLiteral("petit luc et autres") << 3;
    QTest::newRow("rien") << QStringLiteral("x") << -1;
}

void TestLogin::rechercheIncrementale() {
    QFETCH(QString, saisie);
    QFETCH(int, ligne);
    // The static search and the list's keyboard search must find the same row.
    QCOMPARE(TListeUtilisateurs::Rechercher(kListe, saisie), ligne);
    TListeUtilisateurs liste;
    for (const QString& l : kListe)
        new QTreeWidgetItem(&liste, {l});
    // The current item is cleared first, so any current row afterwards comes from the search
    // alone.
    liste.setCurrentItem(nullptr);
    liste.keyboardSearch(saisie);
    QTreeWidgetItem* courant = liste.currentItem();
    QCOMPARE(courant ? liste.indexOfTopLevelItem(courant) : -1, ligne);
}

// The remote-assistance program is taken from the program's folder, or, for an installed
// program, from the installation's folder for the vendors' programs (never from the system's
// bin folder). The program folder is "app" (a build folder) or "usr/bin" (installed).
void TestLogin::teamViewer_data() {
    // Tracing the rows: in a build folder the first file name is chosen over the QS7 file when
    // both are present. The QS7 file is used alone, and without either file nothing is launched.
    // From "usr/bin", only "usr/lib/tavadmin" is searched, so a copy in "usr/bin" itself is never
    // launched.
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("presents");
    QTest::addColumn<QString>("lance");
    const QString fr = QStringLiteral("TeamViewerQS_fr-idq7mwx2rb.exe");
    const QString qs7 = QStringLiteral("TeamViewerQS7.exe");
    QTest::newRow("les deux") << "app" << QStringList{"app/" + fr, "app/" + qs7} << "app/" + fr;
    QTest::newRow("QS7 seul") << "app" << QStringList{"app/" + qs7} << "app/" + qs7;
    QTest::newRow("aucun") << "app" << QStringList() << QString();
    QTest::newRow("installé") << "usr/bin" << QStringList{"usr/lib/tavadmin/" + qs7}
                              << "usr/lib/tavadmin/" + qs7;
    QTest::newRow("installé, à côté de l'exécutable")
        << "usr/bin" << QStringList{"usr/bin/" + fr} << QString();
}

void TestLogin::teamViewer() {
    QFETCH(QString, programme);
    QFETCH(QStringList, presents);
    QFETCH(QString, lance);
    const QDir racine(m_dossier->path());
    QVERIFY(racine.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(racine.mkpath(QStringLiteral("usr/lib/tavadmin")));
    QVERIFY(racine.mkpath(QStringLiteral("usr/share/tavadmin")));
    m_plateforme->shell.dossierApplicationValeur = racine.filePath(programme);
    for (const QString& p : presents) {
        QFile f(racine.filePath(p));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // This context has no database. Marking the doctors empty lets TfLogin be built without
    // reading users.
    m_ctx = std::make_unique<TContexteTest>();
    ctx().Medecins().MarquerVide();
    TfLogin f(ctx());
    f.BtTeamViewer->click();
    // The shell double records each document it is asked to open. The launch must be the expected
    // absolute path, or nothing at all.
    QCOMPARE(m_plateforme->shell.documentsOuverts,
             lance.isEmpty() ? QStringList() : QStringList{racine.filePath(lance)});
}

// The practice's picture behind the user list: "data/login.bmp" of the program's folder, or of
// the installation's data folder for an installed program.
void TestLogin::imageDeFond_data() {
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("montree");
    // A build folder reads "app/data/login.bmp". From "usr/bin", only the installation's share
    // folder counts, so a "data" folder beside the executable is ignored.
    QTest::newRow("construction") << "app"
                                  << "app/data/login.bmp" << true;
    QTest::newRow("construction, sans image") << "app" << QString() << false;
    QTest::newRow("installé") << "usr/bin"
                              << "usr/share/tavadmin/data/login.bmp" << true;
    QTest::newRow("installé, à côté de l'exécutable") << "usr/bin"
                                                      << "usr/bin/data/login.bmp" << false;
}

void TestLogin::imageDeFond() {
    QFETCH(QString, programme);
    QFETCH(QString, image);
    QFETCH(bool, montree);
    const QDir racine(m_dossier->path());
    QVERIFY(racine.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(racine.mkpath(QStringLiteral("usr/share/tavadmin")));
    m_plateforme->shell.dossierApplicationValeur = racine.filePath(programme);
    if (!image.isEmpty()) {
        // The image's folder is created first, because only the "usr" folders were made above.
        QVERIFY(racine.mkpath(QFileInfo(image).path()));
        QFile f(racine.filePath(image));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    m_ctx = std::make_unique<TContexteTest>();
    ctx().Medecins().MarquerVide();
    TfLogin f(ctx());
    // FormShow is called directly to apply the background without showing the window.
    f.FormShow();
    // When the image is found, the list's viewport gets a stylesheet with its absolute path.
    // Otherwise the stylesheet stays empty.
    QCOMPARE(f.lvUsers->viewport()->styleSheet(),
             montree ? QStringLiteral("background-image: url(\"%1\");").arg(racine.filePath(image))
                     : QString());
}

void TestLogin::toucheF1() {
    m_ctx = std::make_unique<TContexteTest>();
    ctx().Medecins().MarquerVide();
    TfLogin f(ctx());
    f.show();
    // The window must be exposed so that the F1 key event reaches it.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::keyClick(&f, Qt::Key_F1);
    // F1 asks the help double for exactly one context, 2.
    QCOMPARE(m_plateforme->aide.contextes, QList<int>{2});
}

// QTEST_MAIN supplies main(). The moc file is included because TestLogin, a Q_OBJECT class, is
// declared in this source file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
