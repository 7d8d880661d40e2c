// The user management page on the demo practice, on every backend, driven as an administrator
// would: creating a user and filling every tab, moving a user, gateway logins, capability flags,
// password reset, the service accounts' passwords, window positions and the hPrim users file.

#include "LecteurFaux.h"
#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/Cp1252.h"
#include "references/CReferences.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/caGroupeSelect.h"
#include "users/CMedecin.h"
#include "users/CUserDat.h"
#include "users/UserGestion.h"
#include "users/api_lec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <dlfcn.h>

namespace {
using Ligne = QStringList;

// The rows of a query, each as its columns' texts (NULL as "").
QList<Ligne> lignes(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    QList<Ligne> r;
    std::unique_ptr<TCRecordSet> rs;
    // A failed open gives back an empty list, the same as a query with no rows, so callers cannot
    // tell the two apart; entier below turns both into -1.
    if (!cnx.OpenRecordSet(sql, rs, 0, p))
        return r;
    // The column count is read once from the record layout. Each value is trimmed, so blanks
    // stored around a value never reach the comparisons, and NULL becomes an empty string, so NULL
    // and '' read the same. adresse() reads its column through the record set directly when it
    // needs the text untrimmed.
    const int n = rs->requete().record().count();
    for (; !rs->Eof(); rs->Next()) {
        Ligne l;
        for (int i = 0; i < n; ++i) {
            const QVariant v = rs->requete().value(i);
            l << (v.isNull() ? QString() : v.toString().trimmed());
        }
        r << l;
    }
    return r;
}

// Gives the first column of the first row as an integer, or -1 when the query returns nothing or
// fails. A text that is not a number gives 0 through toInt. A COUNT query that succeeds always
// yields at least 0, so -1 there marks a failed query.
int entier(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    const QList<Ligne> l = lignes(cnx, sql, p);
    return l.isEmpty() ? -1 : l.first().value(0).toInt();
}

// Picks a group by its exact label in the page's selector. The QVERIFY2 puts the label in the
// failure message. Because it returns only from this helper, the failure is recorded while the
// calling test keeps running. The tests read lvUtilisateurs right after this call, so the page is
// expected to reload its list on the index change.
void choisirGroupe(TfUserGestion& page, const QString& libelle) {
    QComboBox* cb = page.ccGroupeSelect->cbGroupe;
    const int i = cb->findText(libelle);
    QVERIFY2(i >= 0, qPrintable(libelle));
    cb->setCurrentIndex(i);
}

// The match is exact and case-sensitive on the list label, which is the name, a blank and the
// first name. Exactly one item must match, so two users whose labels differ only in letter case
// stay distinct. Making the item current is what loads that user into the editor. With edits
// pending, it can first ask whether to validate them (see effacerMotPasse).
void choisirUtilisateur(TfUserGestion& page, const QString& libelle) {
    const QList<QListWidgetItem*> l = page.lvUtilisateurs->findItems(libelle, Qt::MatchExactly);
    QVERIFY2(l.size() == 1, qPrintable(libelle));
    page.lvUtilisateurs->setCurrentItem(l.first());
}

// Gives every item's label in list order, so a comparison also checks the order in which the page
// lists users.
QStringList libelles(const QListWidget* liste) {
    QStringList r;
    for (int i = 0; i < liste->count(); ++i)
        r << liste->item(i)->text();
    return r;
}

// What the user types replaces the edit's text (accented letters included, which the key
// simulation does not take); the edit keeps at most its maximum length.
void taper(QLineEdit* e, const QString& texte) {
    e->setFocus();
    // Select-all followed by insert replaces the whole text and goes through the edit's own
    // limits. That is why saisiesRefusees sees a 255-character name kept at its first 50
    // characters.
    e->selectAll();
    e->insert(texte);
}

// Gives the code_medecin of the user with exactly this nom, or -1 if there is none. When two rows
// share a nom, the first row returned wins. homonymes therefore reads its codes before it adds a
// second row with a similar name.
int codeDe(TCConnexion& cnx, const QString& nom) {
    return entier(cnx, QStringLiteral("SELECT code_medecin FROM GLB_MEDECIN WHERE nom = :n"),
                  {{QStringLiteral(":n"), nom}});
}

// The expected lines of the gateway list for the user whose Adeli number is 691012345. Each line
// is the interface label, " :    ", the login, eight blanks, then the masked password. The second
// login has an empty password, so its line ends in the eight blanks.
const QString kLigneLefebvre1 =
    QStringLiteral("Sigems - Clinique du Parc :    alefebvre        S*********4");
const QString kLigneLefebvre2 =
    QStringLiteral("TavService (messagerie sécurisée) :    691012345        ");
} // namespace

// A Qt Test class: each private slot is one test, and a slot named X_data supplies rows to X. Most
// tests take their rows from BasesTest::ajouterDonnees, so each runs once per row it adds, with a
// fresh context built by TAVADMIN_CONTEXTE_TEST.
class TestUserGestion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masque_data();
    void masque();
    void ouverture_data() { BasesTest::ajouterDonnees(); }
    void ouverture();
    void deuxPostes_data() { BasesTest::ajouterDonnees(); }
    void deuxPostes();
    void creerUtilisateur_data() { BasesTest::ajouterDonnees(); }
    void creerUtilisateur();
    void deplacerUtilisateur_data() { BasesTest::ajouterDonnees(); }
    void deplacerUtilisateur();
    void supprimerPasserelle_data() { BasesTest::ajouterDonnees(); }
    void supprimerPasserelle();
    void ajouterPasserelle_data() { BasesTest::ajouterDonnees(); }
    void ajouterPasserelle();
    void motPasseSuperviseur_data() { BasesTest::ajouterDonnees(); }
    void motPasseSuperviseur();
    void effacerMotPasse_data() { BasesTest::ajouterDonnees(); }
    void effacerMotPasse();
    void homonymes_data() { BasesTest::ajouterDonnees(); }
    void homonymes();
    void saisiesRefusees_data() { BasesTest::ajouterDonnees(); }
    void saisiesRefusees();
    void positions_data() { BasesTest::ajouterDonnees(); }
    void positions();
    void fichierHprim_data() { BasesTest::ajouterDonnees(); }
    void fichierHprim();
    void fichierHprimLienPlante_data() { BasesTest::ajouterDonnees(); }
    void fichierHprimLienPlante();
    void groupeSysteme_data() { BasesTest::ajouterDonnees(); }
    void groupeSysteme();
    void accesDMP_data() { BasesTest::ajouterDonnees(); }
    void accesDMP();
    void carteLue_data() { BasesTest::ajouterDonnees(); }
    void carteLue();
    // etatsMedecin and adresse build their own rows, one set per base from BasesTest::disponibles,
    // because each row also carries the case's own columns.
    void etatsMedecin_data();
    void etatsMedecin();
    void adresse_data();
    void adresse();

private:
    // The demo practice and its first user's session, the supervisor password given.
    static bool preparer(TContexteTest& ctx);
};

bool TestUserGestion::preparer(TContexteTest& ctx) {
    if (!ChargerCabinetDemo(ctx.contexte().Connexion()) || !OuvrirSessionDemo(ctx.contexte()))
        return false;
    // Set on the context the pages are built from, before any page exists. The message service is
    // then emptied, so each test's checks count only what the page under test reports, not what
    // loading the demo and opening the session produced.
    ctx.contexte().SuperviseurDeverrouille = true;
    ctx.messages().vider();
    return true;
}

// Declares ctx, checks preparer, and binds cnx and m in the calling scope. QVERIFY returns from
// the enclosing function on failure, so the macro belongs at the top of a test slot. Q_UNUSED
// keeps tests that use only one of the two names free of warnings.
#define PREPARER(ctx)                                                                              \
    TAVADMIN_CONTEXTE_TEST(ctx);                                                                   \
    QVERIFY(preparer(*ctx));                                                                       \
    TCConnexion& cnx = ctx->contexte().Connexion();                                                \
    TServiceMessagesScripte& m = ctx->messages();                                                  \
    Q_UNUSED(cnx);                                                                                 \
    Q_UNUSED(m);

// Masking as the gateway list shows it. One or two characters become all stars. From three
// characters on, the first and last stay and each inner character becomes a star. For example, 11
// characters give 1 kept, 9 stars, 1 kept, and "abc" gives "a*c".
void TestUserGestion::masque_data() {
    QTest::addColumn<QString>("motDePasse");
    QTest::addColumn<QString>("affiche");
    QTest::newRow("vide") << QString() << QString();
    QTest::newRow("un") << QStringLiteral("a") << QStringLiteral("*");
    QTest::newRow("deux") << QStringLiteral("pm") << QStringLiteral("**");
    QTest::newRow("trois") << QStringLiteral("abc") << QStringLiteral("a*c");
    QTest::newRow("long") << QStringLiteral("Sigems-2024") << QStringLiteral("S*********4");
}

void TestUserGestion::masque() {
    QFETCH(QString, motDePasse);
    QFETCH(QString, affiche);
    QCOMPARE(TfUserGestion::MasquerMotDePasse(motDePasse), affiche);
}

// The logged-in user's group, its users (inactive ones too), the first one in the editor with
// its telephones and gateway logins; the system group shows only "Accès" and its two accounts.
void TestUserGestion::ouverture() {
    PREPARER(ctx);
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    QCOMPARE(page.windowTitle(), QStringLiteral("Gestion des utilisateurs"));
    QCOMPARE(page.ccGroupeSelect->cbGroupe->currentText(), QStringLiteral("Paramédical"));
    QVERIFY(page.ccGroupeSelect->cbGroupe->isEnabled());
    QVERIFY(page.ccGroupeSelect->bUnLock->isHidden());
    QCOMPARE(libelles(page.lvUtilisateurs), QStringList{QStringLiteral("BLANC Hélène")});
    QVERIFY(m.messages.isEmpty());
    QVERIFY(m.erreurs.isEmpty());
    // Apply starts disabled because loading a user is not an edit. Every test that saves checks
    // that it goes back to disabled afterwards.
    QVERIFY(!page.bExAppliquer->isEnabled());

    choisirGroupe(page, QStringLiteral("Médecins"));
    QCOMPARE(libelles(page.lvUtilisateurs),
             (QStringList{QStringLiteral("GARNIER Julien"), QStringLiteral("LEFEBVRE Anne"),
                          QStringLiteral("MOREAU Philippe"), QStringLiteral("NGUYEN Claire"),
                          QStringLiteral("ROUX Bernard")}));
    choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
    QCOMPARE(page.zNom->text(), QStringLiteral("LEFEBVRE"));
    // lCode is compared with the code read from the base, so the check does not depend on which
    // codes the demo data assigns.
    QCOMPARE(page.lCode->text(), QString::number(codeDe(cnx, QStringLiteral("LEFEBVRE"))));
    QCOMPARE(page.chkMedecin->checkState(), Qt::Checked);
    QCOMPARE(page.cbGroupeUtilisateur->currentText(), QStringLiteral("Médecins"));
    QCOMPARE(page.zAdeli->text(), QStringLiteral("691012345"));
    // Two gateway logins: the first has a password, shown masked, and the second has an empty
    // password.
    QCOMPARE(libelles(page.lvPasserelles), (QStringList{kLigneLefebvre1, kLigneLefebvre2}));
    // An ordinary user gets the identity tabs and not "Accès"; the loop below checks the opposite
    // for the system group.
    QVERIFY(page.pcUtilisateur->isTabVisible(page.pcUtilisateur->indexOf(page.tsIdentite)));
    QVERIFY(!page.pcUtilisateur->isTabVisible(page.pcUtilisateur->indexOf(page.tsAcces)));
    // Groups offered to a user: the system group last.
    QCOMPARE(page.cbGroupeUtilisateur->itemText(page.cbGroupeUtilisateur->count() - 1),
             QStringLiteral("système"));
    QVERIFY(!page.bExAppliquer->isEnabled());

    choisirGroupe(page, QStringLiteral("système"));
    // The system accounts' labels end in a blank: a label is nom, a blank and prenom, and these
    // accounts have an empty first name.
    QCOMPARE(libelles(page.lvUtilisateurs),
             (QStringList{QStringLiteral("doctor "), QStringLiteral("superviseur ")}));
    for (QWidget* onglet :
         {page.tsIdentite, page.tsCoordonnees, page.tsAutorisations, page.tsMaintenance})
        QVERIFY(!page.pcUtilisateur->isTabVisible(page.pcUtilisateur->indexOf(onglet)));
    QVERIFY(page.pcUtilisateur->isTabVisible(page.pcUtilisateur->indexOf(page.tsAcces)));
    // Users cannot be added to the system group from this page.
    QVERIFY(page.bAjouterUtilisateur->isHidden());
    QVERIFY(m.erreurs.isEmpty());
}

// Two administrators on the same user. The other station's N° Adeli stays when this page saves
// the initials. Both changing the N° Adeli: one message names the user, nothing is written, and
// the editor shows the row as it now is.
void TestUserGestion::deuxPostes() {
    PREPARER(ctx);
    // A second connection to the same base acts as the other station. The page does not learn of
    // its updates until it next saves.
    std::unique_ptr<TCConnexion> autre = ctx->base()->autreConnexion();
    QVERIFY(autre);
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
    QCOMPARE(page.zAdeli->text(), QStringLiteral("691012345"));
    const int code = codeDe(cnx, QStringLiteral("LEFEBVRE"));
    const QString select = QStringLiteral("SELECT nom, prenom, initiales, adeli, titre FROM "
                                          "GLB_MEDECIN WHERE code_medecin = :c");
    const TParametres cle{{QStringLiteral(":c"), code}};
    // The title is read before any change, so the expected rows hold whatever title the demo data
    // has.
    const QString titre = lignes(cnx, select, cle).value(0).value(4);
    // The other station changes only adeli, and this page changes only the initials. The expected
    // row keeps 699999999, so the save must write only the columns the page changed, not the whole
    // record it loaded.
    autre->Execute(QStringLiteral("UPDATE GLB_MEDECIN SET adeli = '699999999' WHERE code_medecin "
                                  "= :c"),
                   false, cle);
    taper(page.zInitiales, QStringLiteral("AL"));
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QCOMPARE(lignes(cnx, select, cle),
             (QList<Ligne>{{QStringLiteral("LEFEBVRE"), QStringLiteral("Anne"),
                            QStringLiteral("AL"), QStringLiteral("699999999"), titre}}));

    // Second round: both sides change adeli. The expected result is one error from
    // TCMedecin.Sauver, no message, no change to the row (not even the title typed together with
    // the Adeli number), and an editor reloaded from the row with Apply disabled.
    autre->Execute(QStringLiteral("UPDATE GLB_MEDECIN SET adeli = '698888888' WHERE code_medecin "
                                  "= :c"),
                   false, cle);
    taper(page.zAdeli, QStringLiteral("691111111"));
    taper(page.zTitre, QStringLiteral("Docteur"));
    page.bExAppliquer->click();
    QCOMPARE(m.erreurs.size(), 1);
    QVERIFY(m.messages.isEmpty());
    // TexteErreurApp builds the text from the same parts the page reports, so the comparison
    // follows its formatting instead of depending on a copied string.
    QCOMPARE(m.erreurs[0].texte,
             TexteErreurApp(nullptr,
                            QStringLiteral("Erreur lors de la sauvegade de la fiche "
                                           "Utilisateur/Médecin\r\nDétails : L'utilisateur "
                                           "LEFEBVRE Anne a été modifié sur un autre poste "
                                           "depuis son chargement : ses données ont été "
                                           "rechargées. Refaites vos modifications."),
                            QStringLiteral("TCMedecin.Sauver")));
    QCOMPARE(lignes(cnx, select, cle),
             (QList<Ligne>{{QStringLiteral("LEFEBVRE"), QStringLiteral("Anne"),
                            QStringLiteral("AL"), QStringLiteral("698888888"), titre}}));
    QCOMPARE(page.zAdeli->text(), QStringLiteral("698888888"));
    QCOMPARE(page.zInitiales->text(), QStringLiteral("AL"));
    QCOMPARE(page.zTitre->text(), titre);
    QVERIFY(!page.bExAppliquer->isEnabled());
}

// A user created in a group, every tab filled: refused without a name, then inserted with its
// new code, and its five capability flags written under that code.
void TestUserGestion::creerUtilisateur() {
    PREPARER(ctx);
    // The row count is taken first, to show that the refused save inserted nothing and the valid
    // one inserted exactly one row.
    const int avant = entier(cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN"));
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Secrétariat"));
    page.bAjouterUtilisateur->click();
    // Until it is saved, a new user shows as NOUVEAU with code 0 in both the list and the editor,
    // and its group defaults to the one chosen in the selector.
    QCOMPARE(page.lvUtilisateurs->currentItem()->text(), QStringLiteral("NOUVEAU"));
    QCOMPARE(page.zNom->text(), QStringLiteral("NOUVEAU"));
    QCOMPARE(page.lCode->text(), QStringLiteral("0"));
    QCOMPARE(page.cbGroupeUtilisateur->currentText(), QStringLiteral("Secrétariat"));

    // A name made only of blanks counts as no name: the save is refused with a message and no row
    // is added.
    taper(page.zNom, QStringLiteral("   "));
    page.bExAppliquer->click();
    QCOMPARE(m.textes(),
             QStringList{QStringLiteral("Vous devez saisir un nom pour l'utilisateur")});
    QCOMPARE(entier(cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN")), avant);
    m.vider();

    // Quotes, a backslash, a percent sign and accents; blanks compacted in the name.
    const QString nom = QStringLiteral("D'ARC  \"L\\É\" 100%");
    // The expected stored name: the double blank inside becomes one, and everything else stays as
    // typed. This also shows that the quote, double quote, backslash and percent sign reach the
    // row unchanged.
    const QString nomStocke = QStringLiteral("D'ARC \"L\\É\" 100%");
    taper(page.zNom, nom);
    taper(page.zPrenom, QStringLiteral("Jeanne-Hélène"));
    taper(page.zInitiales, QStringLiteral("JHDA"));
    taper(page.zTitre, QStringLiteral("Secrétaire d'accueil"));
    taper(page.zTitreSuite, QStringLiteral("Standard & rendez-vous"));
    // Unchecked "médecin" is stored as -9 (see the expected row). The inactive toggle is clicked
    // twice, so its label is checked once while the user is still saved active, with inactif 0.
    page.chkMedecin->setCheckState(Qt::Unchecked);
    page.tgInactif->click();
    QCOMPARE(page.tgInactif->text(), QStringLiteral("Inactif"));
    page.tgInactif->click();
    taper(page.zAdeli, QStringLiteral(" 69 1234 "));
    taper(page.zRefInterface, QStringLiteral("JDARC"));
    taper(page.zCpsNumero, QStringLiteral("8765"));
    taper(page.zCpsEmpreinte2, QStringLiteral("MME D'ARC-8765"));
    page.pcUtilisateur->setCurrentWidget(page.tsCoordonnees);
    // The address is typed with a LF. The row is expected to hold CR LF between the lines, and a
    // new page must show LF again.
    page.zAdresse->setPlainText(QStringLiteral("3 place de l'Église\nBâtiment B"));
    taper(page.zCodePostal, QStringLiteral("69003"));
    taper(page.zVille, QStringLiteral("LYON"));
    // The second link takes the type "Fax" from the menu.
    page.lTypeTel[1]->click();
    // The menu's action is found by its text and triggered directly. The menu is then hidden so it
    // does not stay open over the page; the check below reads the type label it set.
    QAction* fax = nullptr;
    for (QAction* a : page.mnuTypeTel->actions())
        if (a->text() == QStringLiteral("Fax"))
            fax = a;
    QVERIFY(fax);
    fax->trigger();
    page.mnuTypeTel->hide();
    QCOMPARE(page.lTypeTel[1]->text(), QStringLiteral("Fax"));
    taper(page.zTel[0], QStringLiteral("04 78 00 00 01"));
    taper(page.zTel[1], QStringLiteral("04 78 00 00 02"));
    taper(page.zEmail, QStringLiteral("accueil@cabinet-du-parc.fr"));
    // All four personal info fields get text with a percent sign, a backslash and quotes. Only the
    // first and fourth are read back.
    for (int n = 0; n < 4; ++n)
        taper(page.zInfoPers[n], QStringLiteral("info %1 : 50% \\ 'oui'").arg(n + 1));
    page.pcUtilisateur->setCurrentWidget(page.tsAutorisations);
    // A new user starts with chkPeutModele ticked. The three clicks turn PEUT_FILTRE and
    // PEUT_FTTOPDF on and PEUT_MODELE off, while PEUT_HPRIM and PEUT_PROFILSORTIE stay off. The
    // expected rows in OPT_PARAM_MEDECIN therefore read -1 for on and 0 for off.
    QVERIFY(page.chkPeutModele->isChecked());
    page.chkPeutFiltre->click();
    page.chkPeutModele->click();
    page.chkPeutFttopdf->click();
    QVERIFY(page.bExAppliquer->isEnabled());
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QVERIFY(m.messages.isEmpty());
    QVERIFY(!page.bExAppliquer->isEnabled());

    // The new code is found through the stored name. Since the code is greater than 0, the insert
    // gave the user a real code in place of the 0 it showed before.
    const int code = codeDe(cnx, nomStocke);
    QVERIFY(code > 0);
    QCOMPARE(entier(cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN")), avant + 1);
    QCOMPARE(page.lCode->text(), QString::number(code));
    QCOMPARE(page.lvUtilisateurs->currentItem()->text(),
             nomStocke + QStringLiteral(" Jeanne-Hélène"));
    const int secretariat =
        entier(cnx, QStringLiteral("SELECT code_groupe FROM GLB_GROUPE WHERE lib_groupe = :l"),
               {{QStringLiteral(":l"), QStringLiteral("Secrétariat")}});
    const QList<Ligne> fiche = lignes(
        cnx,
        QStringLiteral("SELECT prenom, titre, titre_suite, initiales, code_groupe, est_medecin, "
                       "inactif, adeli, ref_interface, cps_numero, cps_empreinte2, adresse, "
                       "code_postal, ville, telephone1, type_tel1, telephone2, type_tel2, e_mail, "
                       "info_pers1, info_pers4 FROM GLB_MEDECIN WHERE code_medecin = :c"),
        {{QStringLiteral(":c"), code}});
    QCOMPARE(fiche.size(), 1);
    // type_tel1 is compared with itself, so only the second link's type is fixed: the "Fax" entry
    // from the menu is stored as 4.
    QCOMPARE(fiche.first(), (Ligne{QStringLiteral("Jeanne-Hélène"),
                                   QStringLiteral("Secrétaire d'accueil"),
                                   QStringLiteral("Standard & rendez-vous"),
                                   QStringLiteral("JHDA"),
                                   QString::number(secretariat),
                                   QStringLiteral("-9"),
                                   QStringLiteral("0"),
                                   QStringLiteral("69 1234"),
                                   QStringLiteral("JDARC"),
                                   QStringLiteral("8765"),
                                   QStringLiteral("MME D'ARC-8765"),
                                   QStringLiteral("3 place de l'Église\r\nBâtiment B"),
                                   QStringLiteral("69003"),
                                   QStringLiteral("LYON"),
                                   QStringLiteral("04 78 00 00 01"),
                                   fiche.first().value(15),
                                   QStringLiteral("04 78 00 00 02"),
                                   QStringLiteral("4"),
                                   QStringLiteral("accueil@cabinet-du-parc.fr"),
                                   QStringLiteral("info 1 : 50% \\ 'oui'"),
                                   QStringLiteral("info 4 : 50% \\ 'oui'")}));
    QCOMPARE(lignes(cnx,
                    QStringLiteral("SELECT mnemonique, valeur_num FROM OPT_PARAM_MEDECIN WHERE "
                                   "code_medecin = :c AND mnemonique LIKE 'PEUT%' ORDER BY "
                                   "mnemonique"),
                    {{QStringLiteral(":c"), code}}),
             (QList<Ligne>{{QStringLiteral("PEUT_FILTRE"), QStringLiteral("-1")},
                           {QStringLiteral("PEUT_FTTOPDF"), QStringLiteral("-1")},
                           {QStringLiteral("PEUT_HPRIM"), QStringLiteral("0")},
                           {QStringLiteral("PEUT_MODELE"), QStringLiteral("0")},
                           {QStringLiteral("PEUT_PROFILSORTIE"), QStringLiteral("0")}}));
    // No flag row may stay under code 0, the code the unsaved user showed. The flags have to be
    // written only after the insert has given the real code.
    QCOMPARE(entier(cnx, QStringLiteral("SELECT COUNT(*) FROM OPT_PARAM_MEDECIN WHERE "
                                        "code_medecin = 0")),
             0);

    // Found again with its code and flags by a new visit.
    TfUserGestion page2(ctx->contexte(), nullptr);
    page2.show();
    choisirGroupe(page2, QStringLiteral("Secrétariat"));
    choisirUtilisateur(page2, nomStocke + QStringLiteral(" Jeanne-Hélène"));
    QCOMPARE(page2.lCode->text(), QString::number(code));
    // The stored -9 reloads as an unchecked box, and the flags and the Fax type come back from
    // their rows.
    QCOMPARE(page2.chkMedecin->checkState(), Qt::Unchecked);
    QVERIFY(page2.chkPeutFiltre->isChecked());
    QVERIFY(!page2.chkPeutModele->isChecked());
    QCOMPARE(page2.lTypeTel[1]->text(), QStringLiteral("Fax"));
    QCOMPARE(page2.zAdresse->toPlainText(), QStringLiteral("3 place de l'Église\nBâtiment B"));
    QVERIFY(!page2.bExAppliquer->isEnabled());
}

// Another group chosen and applied: the user leaves the list shown; greyed "médecin" is 0.
void TestUserGestion::deplacerUtilisateur() {
    PREPARER(ctx);
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("MOREAU Philippe"));
    // A greyed "médecin" box is saved as 0. Changing the group in the editor moves the row to
    // Paramédical on Apply.
    page.chkMedecin->setCheckState(Qt::PartiallyChecked);
    page.cbGroupeUtilisateur->setCurrentIndex(
        page.cbGroupeUtilisateur->findText(QStringLiteral("Paramédical")));
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QCOMPARE(lignes(cnx, QStringLiteral("SELECT G.lib_groupe, M.est_medecin FROM GLB_MEDECIN M "
                                        "INNER JOIN GLB_GROUPE G ON G.code_groupe = M.code_groupe "
                                        "WHERE M.nom = 'MOREAU'")),
             (QList<Ligne>{{QStringLiteral("Paramédical"), QStringLiteral("0")}}));
    QVERIFY(!libelles(page.lvUtilisateurs).contains(QStringLiteral("MOREAU Philippe")));
    // The moved user leaves the Médecins list, and the editor goes to the first remaining user
    // with nothing pending.
    QCOMPARE(page.lvUtilisateurs->currentItem()->text(), QStringLiteral("GARNIER Julien"));
    QCOMPARE(page.zNom->text(), QStringLiteral("GARNIER"));
    QVERIFY(!page.bExAppliquer->isEnabled());
    choisirGroupe(page, QStringLiteral("Paramédical"));
    QCOMPARE(libelles(page.lvUtilisateurs),
             (QStringList{QStringLiteral("BLANC Hélène"), QStringLiteral("MOREAU Philippe")}));
    QVERIFY(m.messages.isEmpty());
}

// A deleted gateway login stays in the table until the user is validated; leaving without
// validating keeps it.
void TestUserGestion::supprimerPasserelle() {
    PREPARER(ctx);
    const int lefebvre = codeDe(cnx, QStringLiteral("LEFEBVRE"));
    const QString compte =
        QStringLiteral("SELECT COUNT(*) FROM SIG_MEDECIN WHERE code_medecin = :c");
    const TParametres p = {{QStringLiteral(":c"), lefebvre}};
    QCOMPARE(entier(cnx, compte, p), 2);
    // Runs twice, each time with a new page: first without validating, then validating. The first
    // round must leave both rows in place so the second starts from the same state.
    for (bool valider : {false, true}) {
        // The page is allocated on the heap and watched by a QPointer, because closing it with
        // bExCancel can schedule its deletion. In that case the QPointer becomes null once the
        // deferred delete runs, and deleting null does nothing.
        QPointer<TfUserGestion> visite = new TfUserGestion(ctx->contexte(), nullptr);
        TfUserGestion& page = *visite;
        page.show();
        choisirGroupe(page, QStringLiteral("Médecins"));
        choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
        page.lvPasserelles->setCurrentRow(0);
        // The confirmation answers are scripted. "Non" keeps both lines. "Oui" removes the
        // current, first, line from the list only: the table still holds two rows and Apply
        // becomes enabled.
        m.reponses.enqueue(MsgResultat::Non);
        page.BtPasserelleMedecinDel->click();
        QCOMPARE(page.lvPasserelles->count(), 2);
        m.reponses.enqueue(MsgResultat::Oui);
        page.BtPasserelleMedecinDel->click();
        QCOMPARE(m.textes(), (QStringList(2, QStringLiteral("Confirmez-vous la suppression ? "))));
        QCOMPARE(libelles(page.lvPasserelles), QStringList{kLigneLefebvre2});
        QVERIFY(page.bExAppliquer->isEnabled());
        QCOMPARE(entier(cnx, compte, p), 2);
        m.vider();
        if (valider) {
            // The history must be active before the save, since its rows are read back below.
            QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
            page.bExAppliquer->click();
            QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
            QCOMPARE(lignes(cnx,
                            QStringLiteral("SELECT identifiant FROM SIG_MEDECIN WHERE "
                                           "code_medecin = :c"),
                            p),
                     QList<Ligne>{{QStringLiteral("691012345")}});
            // The deleted login is in the history, its password recorded as changed only.
            const QStringList historique =
                LignesRequete(cnx,
                              QStringLiteral("SELECT operation, valeurs FROM TAV_HISTORIQUE WHERE "
                                             "nom_table = 'SIG_MEDECIN'"),
                              QString(), true);
            // One history row for the deletion, with operation "S". Its values end with the
            // mot_de_passe column marked as secret, instead of holding the password's text.
            QCOMPARE(historique.size(), 1);
            QVERIFY(historique[0].startsWith(QStringLiteral("S|")));
            QVERIFY(historique[0].endsWith(
                QStringLiteral("{\"colonne\":\"mot_de_passe\",\"secret\":true}]")));
        } else {
            // Closed without validating ("Non" to the question): the row stays.
            m.reponses.enqueue(MsgResultat::Non);
            page.bExCancel->click();
            QCOMPARE(entier(cnx, compte, p), 2);
        }
        // Delivers any pending DeferredDelete first, so the explicit delete that follows never
        // deletes the page a second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete visite.data();
        m.vider();
    }
}

// Added at once, in the order of the checks; listed masked; a login another user has on that
// gateway is taken too (a practice-wide laboratory account).
void TestUserGestion::ajouterPasserelle() {
    PREPARER(ctx);
    const int moreau = codeDe(cnx, QStringLiteral("MOREAU"));
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("MOREAU Philippe"));
    page.pcUtilisateur->setCurrentWidget(page.tsAutorisations);
    // The clicks below each fail one check, in the order the messages list them: no interface, no
    // login, no password, no confirmation, a confirmation that differs. The sixth click, with
    // every field filled, inserts at once, which gives avant + 1.
    const int avant = entier(cnx, QStringLiteral("SELECT COUNT(*) FROM SIG_MEDECIN"));
    // Index -1 leaves no interface chosen, which triggers the first refusal.
    page.cbPasserelle->setCurrentIndex(-1);
    page.BtPasserelleMedecinAdd->click();
    page.cbPasserelle->setCurrentIndex(
        page.cbPasserelle->findText(QStringLiteral("Sigems - Clinique du Parc")));
    page.BtPasserelleMedecinAdd->click();
    taper(page.zPasserelleIdentifiant, QStringLiteral("alefebvre"));
    page.BtPasserelleMedecinAdd->click();
    taper(page.zPasserelleMotPasse, QStringLiteral("secret'%\\é"));
    page.BtPasserelleMedecinAdd->click();
    taper(page.zPasserelleConfirmation, QStringLiteral("secret"));
    page.BtPasserelleMedecinAdd->click();
    taper(page.zPasserelleConfirmation, QStringLiteral("secret'%\\é"));
    page.BtPasserelleMedecinAdd->click();
    QCOMPARE(m.textes(),
             (QStringList{QStringLiteral("Veuillez sélectionner une interface"),
                          QStringLiteral("Veuillez indiquer votre identifiant pour cette "
                                         "interface"),
                          QStringLiteral("Veuillez indiquer un mot de passe pour cette interface"),
                          QStringLiteral("Veuillez confirmer le mot de passe"),
                          QStringLiteral("Les mots de passe ne sont pas identiques")}));
    QVERIFY(m.erreurs.isEmpty());
    QCOMPARE(entier(cnx, QStringLiteral("SELECT COUNT(*) FROM SIG_MEDECIN")), avant + 1);
    m.vider();

    // A second login for the same user on the same interface, with quotes and a blank in it. A
    // user may hold several logins on one interface.
    taper(page.zPasserelleIdentifiant, QStringLiteral("p.moreau \"dr\""));
    taper(page.zPasserelleMotPasse, QStringLiteral("secret'%\\é"));
    taper(page.zPasserelleConfirmation, QStringLiteral("secret'%\\é"));
    page.BtPasserelleMedecinAdd->click();
    QVERIFY(m.textes().isEmpty());
    QVERIFY(m.erreurs.isEmpty());
    // Rows come in code_sig_medecin order, which is insertion order. The first is the user's
    // existing login, with password "pm", which the list shows as "**".
    QCOMPARE(lignes(cnx,
                    QStringLiteral("SELECT I.libelle, S.identifiant, S.mot_de_passe FROM "
                                   "SIG_MEDECIN S INNER JOIN OPT_INTERFACE I ON I.code_interface "
                                   "= S.code_interface WHERE S.code_medecin = :c ORDER BY "
                                   "S.code_sig_medecin"),
                    {{QStringLiteral(":c"), moreau}}),
             (QList<Ligne>{{QStringLiteral("Sigems - Clinique du Parc"), QStringLiteral("pmoreau"),
                            QStringLiteral("pm")},
                           {QStringLiteral("Sigems - Clinique du Parc"),
                            QStringLiteral("alefebvre"), QStringLiteral("secret'%\\é")},
                           {QStringLiteral("Sigems - Clinique du Parc"),
                            QStringLiteral("p.moreau \"dr\""), QStringLiteral("secret'%\\é")}}));
    // "secret'%\é" has ten characters, so the list shows its first one, eight stars and its last
    // one, after the login and eight blanks.
    QCOMPARE(libelles(page.lvPasserelles),
             (QStringList{QStringLiteral("Sigems - Clinique du Parc :    pmoreau        **"),
                          QStringLiteral("Sigems - Clinique du Parc :    alefebvre        "
                                         "s********é"),
                          QStringLiteral("Sigems - Clinique du Parc :    p.moreau \"dr\"        "
                                         "s********é")}));
    // The other user keeps the same login.
    QCOMPARE(entier(cnx,
                    QStringLiteral("SELECT COUNT(*) FROM SIG_MEDECIN WHERE identifiant = "
                                   "'alefebvre' AND code_medecin <> :c"),
                    {{QStringLiteral(":c"), moreau}}),
             1);
    // After an insert the password field is emptied and stays in Password echo mode, so nothing
    // typed there remains on screen.
    QVERIFY(page.zPasserelleMotPasse->text().isEmpty());
    QCOMPARE(page.zPasserelleMotPasse->echoMode(), QLineEdit::Password);
    // The insert is no change of the user.
    QVERIFY(!page.bExAppliquer->isEnabled());

    // A user not yet written gets no login.
    page.bAjouterUtilisateur->click();
    taper(page.zPasserelleIdentifiant, QStringLiteral("nouveau"));
    taper(page.zPasserelleMotPasse, QStringLiteral("abc"));
    taper(page.zPasserelleConfirmation, QStringLiteral("abc"));
    page.BtPasserelleMedecinAdd->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Validez d'abord le nouvel utilisateur "
                                                    "(bouton « Appliquer »), puis ajoutez ses "
                                                    "identifiants.")});
    // Still avant + 2: the user still showing code 0 got no login row.
    QCOMPARE(entier(cnx, QStringLiteral("SELECT COUNT(*) FROM SIG_MEDECIN")), avant + 2);
}

// The current password is asked first: a wrong one is refused and, once the prompt is
// cancelled, nothing changes; then the new password twice.
void TestUserGestion::motPasseSuperviseur() {
    PREPARER(ctx);
    const QString lecture =
        QStringLiteral("SELECT mot_passe_medecin FROM GLB_MEDECIN WHERE nom = 'superviseur'");
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("système"));
    choisirUtilisateur(page, QStringLiteral("superviseur "));
    using P = TServiceMessagesScripte::MotDePasse;

    // Each queued answer is taken by one password prompt, in order. The page's prompts are
    // recorded in demandesMotDePasse with their mode.
    m.motsDePasse.enqueue(P{1, QStringLiteral("faux"), QString()});
    page.bChangerMotPasse->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Mot de passe incorrect !")});
    QCOMPARE(m.demandesMotDePasse.size(), 1);
    QCOMPARE(m.demandesMotDePasse.first().mode, 1);
    // The supervisor's stored password starts empty in the demo, so an empty answer is the correct
    // current password in the rounds below.
    QCOMPARE(lignes(cnx, lecture).value(0).value(0), QString());
    m.vider();

    // Round two: the empty current password is accepted, then two different new ones are given.
    // The change is abandoned and the old password kept.
    m.motsDePasse.enqueue(P{1, QString(), QString()});
    m.motsDePasse.enqueue(P{1, QStringLiteral("Nouveau 1"), QString()});
    m.motsDePasse.enqueue(P{1, QStringLiteral("Nouveau 2"), QString()});
    page.bChangerMotPasse->click();
    QCOMPARE(m.textes(),
             QStringList{QStringLiteral("Les 2 saisies sont différentes ?\r\nL'opération de "
                                        "changement de mot de passe est abandonnée !\r\nL'ancien "
                                        "mot de passe reste actif.")});
    QCOMPARE(lignes(cnx, lecture).value(0).value(0), QString());
    m.vider();

    // Round three: only two answers are queued, so the third prompt gets none, and the page
    // abandons the change with its shorter message.
    m.motsDePasse.enqueue(P{1, QString(), QString()});
    m.motsDePasse.enqueue(P{1, QStringLiteral("Nouveau 1"), QString()});
    page.bChangerMotPasse->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("L'opération de changement de mot de passe "
                                                    "est abandonnée !")});
    m.vider();

    m.motsDePasse.enqueue(P{1, QString(), QString()});
    m.motsDePasse.enqueue(P{1, QStringLiteral("Nouveau 1"), QString()});
    m.motsDePasse.enqueue(P{1, QStringLiteral("Nouveau 1"), QString()});
    page.bChangerMotPasse->click();
    QVERIFY(m.textes().isEmpty());
    QVERIFY(m.erreurs.isEmpty());
    // A successful change makes three prompts, with modes 1, 2 and 3 in that order: current
    // password, new one, new one again.
    QCOMPARE((QList<int>{m.demandesMotDePasse.at(0).mode, m.demandesMotDePasse.at(1).mode,
                         m.demandesMotDePasse.at(2).mode}),
             (QList<int>{1, 2, 3}));
    QCOMPARE(lignes(cnx, lecture).value(0).value(0), QStringLiteral("Nouveau 1"));
    // The supervisor record held in memory is updated as well as the row.
    QCOMPARE(ctx->contexte().Medecins().Superviseur()->mot_passe_medecin,
             QStringLiteral("Nouveau 1"));
    m.vider();

    // The old one is now needed.
    m.motsDePasse.enqueue(P{1, QString(), QString()});
    page.bChangerMotPasse->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Mot de passe incorrect !")});
    QCOMPARE(lignes(cnx, lecture).value(0).value(0), QStringLiteral("Nouveau 1"));
}

// The password goes at the validation only.
void TestUserGestion::effacerMotPasse() {
    PREPARER(ctx);
    // A password is written straight to the row so that its removal can be seen.
    cnx.Execute(QStringLiteral("UPDATE GLB_MEDECIN SET mot_passe_medecin = 'ancien' WHERE nom = "
                               "'NGUYEN'"),
                false);
    const QString lecture =
        QStringLiteral("SELECT mot_passe_medecin FROM GLB_MEDECIN WHERE nom = 'NGUYEN'");
    for (bool valider : {false, true}) {
        TfUserGestion page(ctx->contexte(), nullptr);
        page.show();
        choisirGroupe(page, QStringLiteral("Médecins"));
        choisirUtilisateur(page, QStringLiteral("NGUYEN Claire"));
        page.pcUtilisateur->setCurrentWidget(page.tsAutorisations);
        // The notice stays hidden until the erase button is pressed. Pressing it only marks the
        // user as changed; nothing is written yet.
        QVERIFY(!page.lMotPasseEfface->isVisible());
        page.bEffacerMotPasse->click();
        QVERIFY(page.lMotPasseEfface->isVisible());
        QCOMPARE(page.lMotPasseEfface->text(),
                 QStringLiteral("Le mot de passe sera effacée à la validation."));
        QVERIFY(page.bExAppliquer->isEnabled());
        if (!valider) {
            // Another user chosen, answered "Non": the password stays, also in memory.
            m.reponses.enqueue(MsgResultat::Non);
            choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
            QCOMPARE(m.textes(), QStringList{QStringLiteral(
                                     "Voulez-vous valider la fiche qui était en cours d'édition "
                                     "?\r\n( NGUYEN Claire )")});
            QCOMPARE(lignes(cnx, lecture).value(0).value(0), QStringLiteral("ancien"));
            // Back on the same user, the erase mark has gone from memory. Saving an unrelated
            // change, the town, leaves the old password in place.
            choisirUtilisateur(page, QStringLiteral("NGUYEN Claire"));
            taper(page.zVille, QStringLiteral("BRON"));
            page.bExAppliquer->click();
            QCOMPARE(lignes(cnx, lecture).value(0).value(0), QStringLiteral("ancien"));
        } else {
            page.bExAppliquer->click();
            QCOMPARE(lignes(cnx, lecture).value(0).value(0), QString());
            // Once saved, the password column is empty and the notice is hidden again.
            QVERIFY(!page.lMotPasseEfface->isVisible());
        }
        QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
        m.vider();
    }
}

// The practice has two users of one name and first name, one of them inactive: each is saved
// with a change of its own, without a question. A name typed that another user has is saved when
// the user answers "Oui".
void TestUserGestion::homonymes() {
    PREPARER(ctx);
    const int moreau = codeDe(cnx, QStringLiteral("MOREAU"));
    const int nguyen = codeDe(cnx, QStringLiteral("NGUYEN"));
    const int groupe =
        entier(cnx, QStringLiteral("SELECT code_groupe FROM GLB_MEDECIN WHERE code_medecin = :c"),
               {{QStringLiteral(":c"), moreau}});
    // A second row with the same name and first name in other letter cases, inactive (-1), in the
    // same group. Its fixed code 7001 lets the queries name it.
    cnx.Execute(QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, code_groupe, "
                               "inactif) VALUES (7001, 'Moreau', 'philippe', :g, -1)"),
                false, {{QStringLiteral(":g"), groupe}});
    const QString sql = QStringLiteral(
        "SELECT code_medecin, nom, prenom, ville, inactif FROM GLB_MEDECIN WHERE code_medecin IN "
        "(:a, :b, 7001) ORDER BY code_medecin");
    const TParametres p = {{QStringLiteral(":a"), moreau}, {QStringLiteral(":b"), nguyen}};
    // The three rows as stored. Each later check changes only the cells it expects to change, so
    // no other column may move.
    QList<Ligne> attendu = lignes(cnx, sql, p);
    QCOMPARE(attendu.size(), 3);
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));

    const QList<QPair<QString, QString>> changements = {
        {QStringLiteral("MOREAU Philippe"), QStringLiteral("BRON")},
        {QStringLiteral("Moreau philippe"), QStringLiteral("ARLON")}};
    // Each homonym is edited on its own. Saving a user whose name did not change must not ask the
    // duplicate-name question, even though another row matches.
    for (const auto& [utilisateur, ville] : changements) {
        choisirUtilisateur(page, utilisateur);
        taper(page.zVille, ville);
        page.bExAppliquer->click();
        QVERIFY2(m.messages.isEmpty(), qPrintable(m.textes().value(0)));
        QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
        QVERIFY(!page.bExAppliquer->isEnabled());
    }
    for (Ligne& l : attendu)
        if (l.first() == QString::number(moreau))
            l[3] = QStringLiteral("BRON");
        else if (l.first() == QStringLiteral("7001"))
            l[3] = QStringLiteral("ARLON");
    QCOMPARE(lignes(cnx, sql, p), attendu);

    // A name typed now that matches another user does raise the question. The queued "Oui" saves
    // the row with that name.
    choisirUtilisateur(page, QStringLiteral("NGUYEN Claire"));
    taper(page.zNom, QStringLiteral("MOREAU"));
    taper(page.zPrenom, QStringLiteral("Philippe"));
    m.reponses.enqueue(MsgResultat::Oui);
    page.bExAppliquer->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Un autre utilisateur porte déjà le nom « "
                                                    "MOREAU Philippe ».\r\nEnregistrer quand "
                                                    "même cet utilisateur ?")});
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    for (Ligne& l : attendu)
        if (l.first() == QString::number(nguyen)) {
            l[1] = QStringLiteral("MOREAU");
            l[2] = QStringLiteral("Philippe");
        }
    QCOMPARE(lignes(cnx, sql, p), attendu);
}

// Refused entries get their message and leave the stored rows as they were.
void TestUserGestion::saisiesRefusees() {
    PREPARER(ctx);
    const QString tout = QStringLiteral(
        "SELECT code_medecin, nom, prenom, code_groupe, cps_numero FROM GLB_MEDECIN ORDER BY "
        "code_medecin");
    // A snapshot of the whole table: every refused save must leave it identical.
    const QList<Ligne> avant = lignes(cnx, tout);
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("NGUYEN Claire"));

    // Same name and first name as another user (case and blanks aside): the question, and
    // "Non" writes nothing.
    taper(page.zNom, QStringLiteral(" moreau "));
    taper(page.zPrenom, QStringLiteral("PHILIPPE"));
    m.reponses.enqueue(MsgResultat::Non);
    page.bExAppliquer->click();
    QCOMPARE(m.textes(),
             QStringList{QStringLiteral("Un autre utilisateur porte déjà le nom « moreau "
                                        "PHILIPPE ».\r\nEnregistrer quand même cet utilisateur "
                                        "?")});
    // The question is asked with Oui/Non buttons and the question flag, both checked through the
    // message's drapeaux.
    QCOMPARE(m.messages.first().drapeaux, int(MsgFlag::OuiNon | MsgFlag::Question));
    QCOMPARE(lignes(cnx, tout), avant);
    // Apply stays enabled after a refusal, so the pending edit is not lost.
    QVERIFY(page.bExAppliquer->isEnabled());
    m.vider();

    // Not a whole number.
    taper(page.zNom, QStringLiteral("NGUYEN"));
    taper(page.zPrenom, QStringLiteral("Claire"));
    // A CPS number that is not a whole number is reported as an error from TfUserGestion.Valider.
    // The edit keeps the text typed.
    taper(page.zCpsNumero, QStringLiteral("12a"));
    page.bExAppliquer->click();
    QCOMPARE(m.erreurs.size(), 1);
    QCOMPARE(m.erreurs.first().emplacement, QStringLiteral("TfUserGestion.Valider"));
    QVERIFY2(m.erreurs.first().texte.contains(
                 QStringLiteral("'12a' n'est pas une valeur entière correcte")),
             qPrintable(m.erreurs.first().texte));
    QCOMPARE(lignes(cnx, tout), avant);
    QCOMPARE(page.zCpsNumero->text(), QStringLiteral("12a"));
    m.vider();

    // No group.
    taper(page.zCpsNumero, QString());
    // Index -1 leaves the user with no group, which is refused with its own message.
    page.cbGroupeUtilisateur->setCurrentIndex(-1);
    page.bExAppliquer->click();
    QCOMPARE(m.textes(),
             QStringList{QStringLiteral("Vous devez sélectionner un groupe pour l'utilisateur")});
    QCOMPARE(lignes(cnx, tout), avant);
    m.vider();

    // 255 characters typed: the edit keeps what the column holds.
    page.cbGroupeUtilisateur->setCurrentIndex(
        page.cbGroupeUtilisateur->findText(QStringLiteral("Médecins")));
    // Five characters that need care in SQL, followed by 250 x's, make 255 characters. The edit
    // keeps the first 50, and the row is then found by exactly those 50.
    const QString long255 = QStringLiteral("É'\"\\%") + QString(250, QLatin1Char('x'));
    taper(page.zNom, long255);
    QCOMPARE(page.zNom->text(), long255.left(50));
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QCOMPARE(entier(cnx, QStringLiteral("SELECT cps_numero FROM GLB_MEDECIN WHERE nom = :n"),
                    {{QStringLiteral(":n"), long255.left(50)}}),
             0);

    // Adding a user without a group chosen in the selector cannot happen in the system group.
    choisirGroupe(page, QStringLiteral("système"));
    QVERIFY(page.bAjouterUtilisateur->isHidden());
}

// Window positions in OPT_PARAM_ECRAN. Together, the two buttons remove the chosen user's
// "glossaire", "qs12" and "qp3" rows. They leave its "principale" row and all four rows of the
// other user.
void TestUserGestion::positions() {
    PREPARER(ctx);
    const int roux = codeDe(cnx, QStringLiteral("ROUX"));
    const int autre = codeDe(cnx, QStringLiteral("MOREAU"));
    // The table is emptied first so the comparison below covers the whole table.
    cnx.Execute(QStringLiteral("DELETE FROM OPT_PARAM_ECRAN"), false);
    const QString ins = QStringLiteral("INSERT INTO OPT_PARAM_ECRAN (code_param_ecran, "
                                       "code_medecin, station, nom_fenetre) VALUES (:k, :c, "
                                       "'POSTE', :n)");
    // The keys are pre-incremented from 9000, so the first user's rows get 9001 to 9004 in the
    // listed name order. The history check relies on these keys.
    int k = 9000;
    for (int code : {roux, autre})
        for (const char* n : {"glossaire", "qs12", "qp3", "principale"})
            cnx.Execute(ins, false,
                        {{QStringLiteral(":k"), ++k},
                         {QStringLiteral(":c"), code},
                         {QStringLiteral(":n"), QString::fromLatin1(n)}});
    const QString reste = QStringLiteral(
        "SELECT code_medecin, nom_fenetre FROM OPT_PARAM_ECRAN ORDER BY code_medecin, "
        "nom_fenetre");
    // The history must be active for the deletions to be recorded.
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("ROUX Bernard"));
    page.bDelPosGlo->click();
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Position des fenêtres réinitialisées.")});
    page.bDelPosInterview->click();
    // Rows are compared ordered by code, then by window name. Which user sorts first depends on
    // the two codes, so the expected list is rotated when the first user's code is the larger.
    const QString r = QString::number(roux), a = QString::number(autre);
    QList<Ligne> attendu = {{r, QStringLiteral("principale")},
                            {a, QStringLiteral("glossaire")},
                            {a, QStringLiteral("principale")},
                            {a, QStringLiteral("qp3")},
                            {a, QStringLiteral("qs12")}};
    if (roux > autre)
        attendu = {attendu[1], attendu[2], attendu[3], attendu[4], attendu[0]};
    QCOMPARE(lignes(cnx, reste), attendu);
    // Each position removed is in the history, with its key and window.
    QCOMPARE(
        LignesRequete(cnx,
                      QStringLiteral("SELECT operation, cle, libelle FROM TAV_HISTORIQUE "
                                     "WHERE nom_table = 'OPT_PARAM_ECRAN' ORDER BY "
                                     "code_historique"),
                      QString(), true),
        QStringList({QStringLiteral("S|9001|glossaire POSTE"), QStringLiteral("S|9002|qs12 POSTE"),
                     QStringLiteral("S|9003|qp3 POSTE")}));
    // Two messages in all, one for each button.
    QCOMPARE(m.textes().size(), 2);
    QVERIFY(m.erreurs.isEmpty());
}

// One CR LF line per user of the page's list, in Windows-1252; a folder that cannot take the
// file is reported and the previous file stays.
void TestUserGestion::fichierHprim() {
    PREPARER(ctx);
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    // Here the folder parameter ends in '/'. Later steps set paths without it, so the page must
    // work with both forms.
    cnx.Params().hPrim = dossier.path() + QLatin1Char('/');
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    QVERIFY(page.bhPrim->isVisible());
    QCOMPARE(page.bhPrim->toolTip(),
             QStringLiteral("Met à jour la liste des utilisateurs dans hPrim"));
    // A longer previous file shows that the new file replaces it, instead of only overwriting its
    // start.
    QFile ancien(dossier.filePath(QStringLiteral("User.dat")));
    QVERIFY(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien contenu beaucoup plus long que le nouveau, sans doute ?\r\n");
    ancien.close();
    // A user added but not validated is not written.
    choisirGroupe(page, QStringLiteral("Médecins"));
    // An unsaved NOUVEAU is in the page's list when the file is written.
    page.bAjouterUtilisateur->click();
    page.bhPrim->click();
    QVERIFY(m.erreurs.isEmpty());
    QFile f(dossier.filePath(QStringLiteral("User.dat")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    f.close();
    // Splitting on LF keeps each line's CR. The final CR LF leaves an empty last piece, which the
    // size comparison counts too.
    const QList<QByteArray> lignesFichier = octets.split('\n');
    QCOMPARE(lignesFichier.size(), page.Utilisateurs().Count());
    QVERIFY(!octets.contains("NOUVEAU"));
    QVERIFY(octets.endsWith("\r\n"));
    // Each expected line is the code, nom, prenom and two more columns, separated by tabs and
    // ending in CR. The accented first name is written as Windows-1252 bytes.
    const QByteArray blanc =
        QByteArray::number(codeDe(cnx, QStringLiteral("BLANC"))) + "\tBLANC\tH\xe9l\xe8ne\t0\t0\r";
    const QByteArray roux =
        QByteArray::number(codeDe(cnx, QStringLiteral("ROUX"))) + "\tROUX\tBernard\t-1\t-1\r";
    QCOMPARE(lignesFichier.first(), blanc);
    QVERIFY(lignesFichier.contains(roux));

    // A folder that is gone, then a "User.dat" that is a folder.
    cnx.Params().hPrim = dossier.filePath(QStringLiteral("absent"));
    page.bhPrim->click();
    QCOMPARE(m.erreurs.size(), 1);
    QCOMPARE(m.erreurs.first().emplacement, QStringLiteral("TfUserGestion.bhPrimClick"));
    QVERIFY2(m.erreurs.first().texte.contains(QStringLiteral("Le dossier hPrim « ") +
                                              dossier.filePath(QStringLiteral("absent")) +
                                              QStringLiteral(" » est introuvable.\r\nLe fichier "
                                                             "User.dat n'a pas été écrit.")),
             qPrintable(m.erreurs.first().texte));
    m.vider();
    QTemporaryDir bloque;
    QVERIFY(QDir(bloque.path()).mkdir(QStringLiteral("User.dat")));
    QString erreur;
    // UserDat::Ecrire is called directly. When the target name is a directory, it returns false,
    // fills erreur with the path and details, and leaves the directory in place.
    QVERIFY(!UserDat::Ecrire(bloque.path(), page.Utilisateurs(), erreur));
    QVERIFY2(erreur.startsWith(QStringLiteral("Impossible d'écrire le fichier « ") + bloque.path() +
                               QStringLiteral("/User.dat ».\r\nDétails : ")),
             qPrintable(erreur));
    QVERIFY(QFileInfo(bloque.filePath(QStringLiteral("User.dat"))).isDir());
}

// A link planted as "User.dat" in the shared folder is replaced by the file; the file it
// pointed to is left alone.
void TestUserGestion::fichierHprimLienPlante() {
    PREPARER(ctx);
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkdir(QStringLiteral("hprim")));
    const QString dehors = dossier.filePath(QStringLiteral("dehors.txt"));
    QFile f(dehors);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("à garder\n");
    f.close();
    const QString userDat = dossier.filePath(QStringLiteral("hprim/User.dat"));
    // "User.dat" is made a symbolic link to a file outside the hPrim folder.
    QVERIFY(QFile::link(dehors, userDat));
    cnx.Params().hPrim = dossier.filePath(QStringLiteral("hprim"));
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    page.bhPrim->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    // Writing replaces the link itself with a regular file. The linked file keeps its own bytes,
    // as the last check reads back.
    QVERIFY(!QFileInfo(userDat).isSymLink());
    QFile ecrit(userDat);
    QVERIFY(ecrit.open(QIODevice::ReadOnly));
    const QByteArray octets = ecrit.readAll();
    // Contenu builds the text and Cp1252::encoder turns it into bytes, so the file holds exactly
    // that encoding of the page's users.
    QCOMPARE(octets, Cp1252::encoder(UserDat::Contenu(page.Utilisateurs())));
    QVERIFY(octets.contains("\tROUX\tBernard\t-1\t-1\r\n"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("à garder\n"));
}

// Without a system group one is made (doctor flag 1) and the two service accounts join it.
void TestUserGestion::groupeSysteme() {
    // Does not use PREPARER, because the demo base is changed between loading it and opening the
    // session.
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    // The system group is renamed and one service account is moved to another group, so no group
    // has the system label any more.
    cnx.Execute(QStringLiteral("UPDATE GLB_GROUPE SET lib_groupe = 'Administration' WHERE "
                               "lib_groupe = :l"),
                false, {{QStringLiteral(":l"), QStringLiteral("système")}});
    cnx.Execute(QStringLiteral("UPDATE GLB_MEDECIN SET code_groupe = (SELECT code_groupe FROM "
                               "GLB_GROUPE WHERE lib_groupe = :l) WHERE nom = 'doctor'"),
                false, {{QStringLiteral(":l"), QStringLiteral("Secrétariat")}});
    QVERIFY(OuvrirSessionDemo(ctx->contexte()));
    ctx->contexte().SuperviseurDeverrouille = true;
    ctx->messages().vider();
    // Building the page is enough to recreate the group, with est_medecin 1, and to move both
    // service accounts into it.
    TfUserGestion page(ctx->contexte(), nullptr);
    QVERIFY2(ctx->messages().erreurs.isEmpty(), qPrintable(ctx->messages().erreurs.value(0).texte));
    QCOMPARE(lignes(cnx,
                    QStringLiteral("SELECT M.nom, G.est_medecin FROM GLB_MEDECIN M INNER JOIN "
                                   "GLB_GROUPE G ON G.code_groupe = M.code_groupe WHERE "
                                   "G.lib_groupe = :l ORDER BY M.nom"),
                    {{QStringLiteral(":l"), QStringLiteral("système")}}),
             (QList<Ligne>{{QStringLiteral("doctor"), QStringLiteral("1")},
                           {QStringLiteral("superviseur"), QStringLiteral("1")}}));
    // Once is enough.
    TfUserGestion encore(ctx->contexte(), nullptr);
    // A second page finds the group and adds no other.
    QCOMPARE(entier(cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_GROUPE WHERE lib_groupe = :l"),
                    {{QStringLiteral(":l"), QStringLiteral("système")}}),
             1);
}

// "  Accès DMP" edits the user's "DMP_CONFIG" through the dialog it is given.
void TestUserGestion::accesDMP() {
    PREPARER(ctx);
    const int roux = codeDe(cnx, QStringLiteral("ROUX"));
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("ROUX Bernard"));
    page.bAccesDMP->click(); // no dialog: nothing
    QStringList recus;
    bool enregistrer = false;
    // The callback receives the stored text and may replace it; returning false drops the
    // replacement. Trace: the first call gets '' and returns false, so nothing is stored. The
    // second gets '' again, sets "PS=2…" and returns true, which is stored. The third gets "PS=2…"
    // and stores "PS=3…".
    page.DefinirAccesDMP([&](QWidget*, QString& texte) {
        recus << texte;
        texte = QStringLiteral("PS=%1;MODE='test'").arg(recus.size());
        return enregistrer;
    });
    page.bAccesDMP->click();
    enregistrer = true;
    page.bAccesDMP->click();
    page.bAccesDMP->click();
    QCOMPARE(recus, (QStringList{QString(), QString(), QStringLiteral("PS=2;MODE='test'")}));
    QCOMPARE(lignes(cnx,
                    QStringLiteral("SELECT valeur_chaine FROM OPT_PARAM_MEDECIN WHERE "
                                   "code_medecin = :c AND mnemonique = 'DMP_CONFIG'"),
                    {{QStringLiteral(":c"), roux}}),
             QList<Ligne>{{QStringLiteral("PS=3;MODE='test'")}});
    QVERIFY(m.erreurs.isEmpty());
}

// The card read through the stand-in reader library fills "Lien CPS hors Daz", which the user
// then validates like any other edit.
void TestUserGestion::carteLue() {
    // The reader library is installed and configured before the context and page are built. If
    // installation fails, dlerror gives the reason in the failure message.
    LecteurFaux faux;
    QVERIFY2(faux.installer(), dlerror());
    faux.regler(0, 0, 0, 0, "3", 0);
    TAVADMIN_CONTEXTE_TEST(ctx);
    QVERIFY(preparer(*ctx));
    TCConnexion& cnx = ctx->contexte().Connexion();
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    // The read button stays hidden until a reader library is connected with BrancherLecteur.
    QVERIFY(page.bLireCPS->isHidden());
    QVERIFY(page.BrancherLecteur(QStringLiteral(LEC_FAUX)));
    QVERIFY(!page.bLireCPS->isHidden());
    QCOMPARE(page.bLireCPS->toolTip(), QStringLiteral("Lire les infos de la carte PS"));
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("GARNIER Julien"));
    page.bLireCPS->click();
    // The read runs asynchronously, so the check polls for up to 20 seconds until the field is
    // filled. After that the wait panel is hidden and the read counts as an edit, which enables
    // Apply.
    QTRY_COMPARE_WITH_TIMEOUT(page.zCpsEmpreinte2->text(),
                              QStringLiteral("DR MARTIN-ÉLODIE-12345678"), 20000);
    QVERIFY(page.pAttente->isHidden());
    QVERIFY(page.bExAppliquer->isEnabled());
    page.bExAppliquer->click();
    QVERIFY2(ctx->messages().erreurs.isEmpty(), qPrintable(ctx->messages().erreurs.value(0).texte));
    QCOMPARE(lignes(cnx, QStringLiteral("SELECT cps_empreinte2 FROM GLB_MEDECIN WHERE nom = "
                                        "'GARNIER'")),
             QList<Ligne>{{QStringLiteral("DR MARTIN-ÉLODIE-12345678")}});
}

// The doctor and locum boxes changed, then applied, step by step: after every apply the row
// holds what the boxes show ("est_medecin/est_remplacant"), and so does the page reopened.
// Steps: "M+" ticks "Fait partie du personnel médecin", "M-" unticks it, "M?" greys it (the
// group, a doctors' group here, decides), "R+" and "R-" tick and untick "Médecin non
// titulaire", "A" applies.
void TestUserGestion::etatsMedecin_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("remplacant"); // est_remplacant stored at the start
    QTest::addColumn<QString>("etapes");
    QTest::addColumn<QStringList>("stockes"); // after each "A"
    for (const QString& b : BasesTest::disponibles()) {
        // Builds a row named base/case with the base as its first column, and returns the row so
        // each case adds its own columns.
        const auto ligne = [&b](const char* cas) -> QTestData& {
            return QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(cas))) << b;
        };
        // Trace: M- then A stores -9/0. M+ then A stores -1/0; the locum flag does not come back
        // by itself.
        ligne("médecin décoché puis recoché") << -1 << "M- A M+ A" << QStringList{"-9/0", "-1/0"};
        // Unchecking and rechecking before any save changes nothing, so the stored locum flag -1
        // stays.
        ligne("décoché puis recoché d'un coup") << -1 << "M- M+ A" << QStringList{"-1/-1"};
        ligne("remplaçant coché") << 0 << "R+ A" << QStringList{"-1/-1"};
        ligne("remplaçant décoché") << -1 << "R- A" << QStringList{"-1/0"};
        ligne("grisé, groupe de médecins") << -1 << "M? A" << QStringList{"0/-1"};
        // A non-doctor cannot be a locum. While "médecin" is -9, R+ is dropped at each apply. It
        // is kept once M+ comes in the same apply.
        ligne("remplaçant d'un non médecin")
            << 0 << "M- R+ A R+ A M+ R+ A" << QStringList{"-9/0", "-9/0", "-1/-1"};
    }
}

void TestUserGestion::etatsMedecin() {
    QFETCH(int, remplacant);
    QFETCH(QString, etapes);
    QFETCH(QStringList, stockes);
    PREPARER(ctx);
    const int code = codeDe(cnx, QStringLiteral("LEFEBVRE"));
    const TParametres cle{{QStringLiteral(":c"), code}};
    // Before the page opens, the row is set to doctor, with the locum flag taken from the data
    // row.
    cnx.Execute(QStringLiteral("UPDATE GLB_MEDECIN SET est_medecin = -1, est_remplacant = :r "
                               "WHERE code_medecin = :c"),
                false, {{QStringLiteral(":r"), remplacant}, {QStringLiteral(":c"), code}});
    const auto stocke = [&]() -> QString {
        const Ligne l = lignes(cnx,
                               QStringLiteral("SELECT est_medecin, est_remplacant FROM "
                                              "GLB_MEDECIN WHERE code_medecin = :c"),
                               cle)
                            .value(0);
        return l.value(0) + QLatin1Char('/') + l.value(1);
    };
    // Maps the boxes to the stored values: unchecked -9, checked -1, greyed 0; locum ticked -1,
    // otherwise 0.
    const auto affiche = [](const TfUserGestion& page) -> QString {
        const Qt::CheckState m = page.chkMedecin->checkState();
        return QString::number(m == Qt::Unchecked ? -9
                               : m == Qt::Checked ? -1
                                                  : 0) +
               QLatin1Char('/') + QString::number(page.chkRemplacant->isChecked() ? -1 : 0);
    };
    const auto ouvrir = [&](TfUserGestion& page) {
        page.show();
        choisirGroupe(page, QStringLiteral("Médecins"));
        choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
    };
    QStringList obtenus;
    {
        // The first page lives in this block, so it is gone before the reopened page is built.
        TfUserGestion page(ctx->contexte(), nullptr);
        ouvrir(page);
        // Steps other than A only change the boxes. At each A the page saves, and right after, the
        // row must match what the page shows.
        for (const QString& e : etapes.split(QLatin1Char(' '))) {
            if (e == QLatin1String("M+"))
                page.chkMedecin->setCheckState(Qt::Checked);
            else if (e == QLatin1String("M-"))
                page.chkMedecin->setCheckState(Qt::Unchecked);
            else if (e == QLatin1String("M?"))
                page.chkMedecin->setCheckState(Qt::PartiallyChecked);
            else if (e == QLatin1String("R+") || e == QLatin1String("R-"))
                page.chkRemplacant->setChecked(e == QLatin1String("R+"));
            if (e != QLatin1String("A"))
                continue;
            page.bExAppliquer->click();
            QVERIFY2(m.messages.isEmpty() && m.erreurs.isEmpty(),
                     qPrintable(m.textes().join(u'|')));
            obtenus << stocke();
            QCOMPARE(affiche(page), obtenus.last());
        }
    }
    QCOMPARE(obtenus, stockes);
    TfUserGestion page(ctx->contexte(), nullptr);
    ouvrir(page);
    // A fresh page must show the state stored last.
    QCOMPARE(affiche(page), stockes.last());
}

// The address is shown line by line whatever breaks the row holds, and stored with CR LF once a
// line is typed; the column's 118 characters count each break as two.
void TestUserGestion::adresse_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("stocke");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral("/CR LF")))
            << b << QStringLiteral("1 rue Haute\r\nBât. B");
        QTest::newRow(qPrintable(b + QStringLiteral("/LF")))
            << b << QStringLiteral("1 rue Haute\nBât. B");
        QTest::newRow(qPrintable(b + QStringLiteral("/CR")))
            << b << QStringLiteral("1 rue Haute\rBât. B");
    }
}

void TestUserGestion::adresse() {
    QFETCH(QString, stocke);
    PREPARER(ctx);
    const int code = codeDe(cnx, QStringLiteral("LEFEBVRE"));
    const TParametres cle{{QStringLiteral(":c"), code}};
    // The address is written with the data row's line break straight into the row, without going
    // through the page.
    cnx.Execute(QStringLiteral("UPDATE GLB_MEDECIN SET adresse = :a WHERE code_medecin = :c"),
                false, {{QStringLiteral(":a"), stocke}, {QStringLiteral(":c"), code}});
    const QString select =
        QStringLiteral("SELECT adresse FROM GLB_MEDECIN WHERE code_medecin = :c");
    {
        TfUserGestion page(ctx->contexte(), nullptr);
        page.show();
        choisirGroupe(page, QStringLiteral("Médecins"));
        choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
        // Whatever break is stored, the editor shows LF, and loading is not an edit.
        QCOMPARE(page.zAdresse->toPlainText(), QStringLiteral("1 rue Haute\nBât. B"));
        QVERIFY(!page.bExAppliquer->isEnabled());
        page.zAdresse->setFocus();
        page.zAdresse->moveCursor(QTextCursor::End);
        // Real key events add a new line and text at the end, as a user would.
        QTest::keyClick(page.zAdresse, Qt::Key_Return);
        QTest::keyClicks(page.zAdresse, QStringLiteral("3e etage"));
        page.bExAppliquer->click();
        QVERIFY(m.messages.isEmpty() && m.erreurs.isEmpty());
    }
    // Read back as stored, untrimmed.
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSet(select, rs, 0, cle));
    QCOMPARE(rs->AsStringOu(QStringLiteral("adresse")),
             QStringLiteral("1 rue Haute\r\nBât. B\r\n3e etage"));
    rs.reset();
    TfUserGestion page(ctx->contexte(), nullptr);
    page.show();
    choisirGroupe(page, QStringLiteral("Médecins"));
    choisirUtilisateur(page, QStringLiteral("LEFEBVRE Anne"));
    QCOMPARE(page.zAdresse->toPlainText(), QStringLiteral("1 rue Haute\nBât. B\n3e etage"));
    // Typed to the end: 118 characters once stored, the breaks counted as two.
    page.zAdresse->setFocus();
    page.zAdresse->moveCursor(QTextCursor::End);
    // Typing starts after "1 rue Haute", "Bât. B" and "3e etage", which take 29 characters once
    // stored with CR LF. So 89 of the 120 x's are accepted, reaching 118, while the editor's LF
    // text is 116. MemoVersBase gives the stored form.
    QTest::keyClicks(page.zAdresse, QString(120, QLatin1Char('x')));
    QCOMPARE(MemoVersBase(page.zAdresse->toPlainText()).size(), 118);
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QVERIFY(cnx.OpenRecordSet(select, rs, 0, cle));
    const QString adresse = rs->AsStringOu(QStringLiteral("adresse"));
    QCOMPARE(adresse.size(), 118);
    QVERIFY(adresse.startsWith(QStringLiteral("1 rue Haute\r\nBât. B\r\n3e etagexx")));
}

// Builds the application object that the widgets need, then runs each test slot with its rows.
QTEST_MAIN(TestUserGestion)
#include "tst_usergestion.moc"
