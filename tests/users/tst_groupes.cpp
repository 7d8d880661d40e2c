// The group management page driven as a user would, on every backend: the list, renaming in
// place, the doctor flag, adding, deleting, refused names and the reload of the group cache.

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "references/CReferences.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"
#include "users/CMedecin.h"
#include "users/OptGroupeGestion.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Shown when Delete is clicked with nothing selected: nomsRefuses clears the selection first and
// expects this text before any other.
const QString kSelection = QStringLiteral("Vous devez d'abord sélectionner un éléments");
// Shown when deleting a group that has a user. preparer attaches user 10 to group 1 ("Médecins"),
// so deleting that row is refused without any confirmation being asked.
const QString kAttaches = QStringLiteral(
    "Des utilisateurs sont attachés à ce groupe.\r\nSa suppression est impossible ! \r\nChangez "
    "les utilisateurs concernés de groupe pour\r\npouvoir supprimer celui-ci");
const QString kReserveCreation =
    QStringLiteral("Ce nom est reservé par le système. Création impossible");
const QString kReserveModification =
    QStringLiteral("Ce nom est reservé par le système. Modification impossible");
// nom255() is accepted, while nom255() plus one character brings this message both at Add and at
// rename.
const QString kTropLong = QStringLiteral("Le nom d'un groupe ne peut dépasser 255 caractères.");
// Ordered by code so the result can be compared line for line with kGroupesStockes. The columns
// are listed in the same order as the fields of those strings.
const QString kRequeteGroupes = QStringLiteral(
    "SELECT code_groupe, lib_groupe, est_medecin, ordre, inactif FROM GLB_GROUPE ORDER BY "
    "code_groupe");
// Each entry is code|label|est_medecin|ordre|inactif. The page lists by ordre, giving Secrétariat
// (1), système (2, hidden), Médecins (3), Système (4, inactive but still listed) and Remplaçants
// (5). An est_medecin of -1 shows as "groupe médecin" and 0 as "groupe non médecin".
const QStringList kGroupesStockes = {
    QStringLiteral("1|Médecins|-1|3|0"), QStringLiteral("2|Secrétariat|0|1|0"),
    QStringLiteral("3|système|1|2|0"), QStringLiteral("4|Système|0|4|-1"),
    QStringLiteral("5|Remplaçants|0|5|0")};

// A name of 255 characters with quotes, a backslash, a percent sign and accents.
QString nom255() {
    const QString debut = QStringLiteral("Groupe d'\"accueil\" \\ 100% éèàç ");
    // Pads the prefix with 'x' up to exactly 255 QChars, whatever the prefix length, so appending
    // one character yields the 256-character name the page refuses.
    return debut + QString(255 - debut.size(), QLatin1Char('x'));
}

void executer(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    cnx.Execute(sql, false, p);
}

// Five groups (the system group among them, and a "Système" that is listed) and one user in
// "Médecins". Firebird's generators start above the keys written here.
void preparer(TCConnexion& cnx) {
    // Values are bound by name rather than spliced into the SQL, so accented labels reach every
    // backend unchanged.
    const QString sql = QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, "
                                       "est_medecin, ordre, inactif) VALUES (:c, :l, :e, :o, :i)");
    for (const QString& ligne : kGroupesStockes) {
        // Splits a kGroupesStockes entry into its five fields. Code, est_medecin, ordre and
        // inactif are converted to int, and the label stays text.
        const QStringList v = ligne.split(QLatin1Char('|'));
        executer(cnx, sql,
                 {{QStringLiteral("c"), v[0].toInt()},
                  {QStringLiteral("l"), v[1]},
                  {QStringLiteral("e"), v[2].toInt()},
                  {QStringLiteral("o"), v[3].toInt()},
                  {QStringLiteral("i"), v[4].toInt()}});
    }
    // Ties a user to group 1, which is what makes "Médecins" undeletable in nomsRefuses.
    executer(cnx, QStringLiteral("INSERT INTO GLB_MEDECIN (code_medecin, nom, prenom, "
                                 "code_groupe, est_medecin, inactif) VALUES (10, 'Martin', "
                                 "'Paul', 1, 0, 0)"));
    // The rows above carry explicit keys, so the generator is moved past them. modifierEtValider
    // then checks that the page's new group gets a code above 5.
    if (cnx.famille() == TCConnexion::Famille::Firebird)
        cnx.GenerateurFix(QStringLiteral("GGLB_GROUPE"), 100);
}

// Returns the label, the code column and the tooltip of column 0, which carries the doctor-flag
// text.
QStringList ligne(const QTreeWidget* liste, int n) {
    const QTreeWidgetItem* l = liste->topLevelItem(n);
    return {l->text(0), l->text(1), l->toolTip(0)};
}

// Returns the labels in display order, used to check that refused actions left the list untouched.
QStringList libelles(const QTreeWidget* liste) {
    QStringList r;
    for (int i = 0; i < liste->topLevelItemCount(); ++i)
        r.append(liste->topLevelItem(i)->text(0));
    return r;
}

// Sets both the current item and the selection, so whichever one the page consults points at row
// n.
void choisir(QTreeWidget* liste, int n) {
    liste->setCurrentItem(liste->topLevelItem(n));
    liste->topLevelItem(n)->setSelected(true);
}

// The caption committed by the in-place editor.
void renommer(QTreeWidget* liste, int n, const QString& nom) {
    // Goes through the model's setData rather than the editor widget, so the item's change
    // handling runs just as when an edit is committed.
    liste->model()->setData(liste->model()->index(n, 0), nom);
}

// Returns the first exact, case-sensitive match, or -1. Rows are looked up by label because the
// display follows ordre, not code.
int indexDe(const QTreeWidget* liste, const QString& libelle) {
    for (int i = 0; i < liste->topLevelItemCount(); ++i)
        if (liste->topLevelItem(i)->text(0) == libelle)
            return i;
    return -1;
}
} // namespace

// Every slot except nomReserve takes its rows from BasesTest::ajouterDonnees and builds a fresh
// context per row. nomReserve calls a static check only and supplies its own names.
class TestGroupes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void affichage_data() { BasesTest::ajouterDonnees(); }
    void affichage();
    void nomsRefuses_data() { BasesTest::ajouterDonnees(); }
    void nomsRefuses();
    void nomsEnDouble_data() { BasesTest::ajouterDonnees(); }
    void nomsEnDouble();
    void modifierEtValider_data() { BasesTest::ajouterDonnees(); }
    void modifierEtValider();
    void nomReserve_data();
    void nomReserve();
};

// Listed in stored order, the exact label "système" hidden; codes right-aligned.
void TestGroupes::affichage() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    preparer(ctx->contexte().Connexion());
    TfOptGroupeGestion page(ctx->contexte(), nullptr);
    page.show();
    QCOMPARE(page.windowTitle(), QStringLiteral("Gestion des Groupes d'Utilisateurs"));
    // Five rows are stored but four are shown: only the exact label "système" (code 3) is dropped.
    // The inactive "Système" (code 4) stays, so hiding does not depend on inactif.
    QCOMPARE(page.lvGroupes->topLevelItemCount(), 4);
    QCOMPARE(ligne(page.lvGroupes, 0),
             (QStringList{QStringLiteral("Secrétariat"), QStringLiteral("2"),
                          QStringLiteral("groupe non médecin")}));
    QCOMPARE(ligne(page.lvGroupes, 1), (QStringList{QStringLiteral("Médecins"), QStringLiteral("1"),
                                                    QStringLiteral("groupe médecin")}));
    QCOMPARE(ligne(page.lvGroupes, 2), (QStringList{QStringLiteral("Système"), QStringLiteral("4"),
                                                    QStringLiteral("groupe non médecin")}));
    QCOMPARE(ligne(page.lvGroupes, 3),
             (QStringList{QStringLiteral("Remplaçants"), QStringLiteral("5"),
                          QStringLiteral("groupe non médecin")}));
    // The code column, column 1, is the one checked for right alignment.
    QVERIFY(page.lvGroupes->topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
    // Apply stays disabled until something changes.
    QVERIFY(!page.bExAppliquer->isEnabled());
}

// Each refused name gets its message; the list, the page and the stored rows stay as they were.
void TestGroupes::nomsRefuses() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    TfOptGroupeGestion page(ctx->contexte(), nullptr);
    page.show();
    const QStringList avant = libelles(page.lvGroupes);

    page.lvGroupes->clearSelection();
    page.bSupprimer->click();
    // Row 1 is "Médecins", which has user 10, so this click brings kAttaches.
    choisir(page.lvGroupes, 1);
    page.bSupprimer->click();
    // The five names are queued in order. "système" and "SYSTEME" are reserved, " secrétariat " is
    // a duplicate once trimmed and case-folded, "Médecins  " is a duplicate once trimmed, and the
    // last is 256 characters long.
    for (const QString& nom :
         {QStringLiteral("système"), QStringLiteral("SYSTEME"), QStringLiteral(" secrétariat "),
          QStringLiteral("Médecins  "), QString(nom255() + QLatin1Char('x'))})
        m.saisies.enqueue({1, nom});
    // A name another group has is questioned: "Non" adds nothing.
    for (int reponse : {MsgResultat::Ok, MsgResultat::Ok, MsgResultat::Non, MsgResultat::Non})
        m.reponses.enqueue(reponse);
    // Each click takes the next queued name from m.saisies.
    for (int i = 0; i < 5; ++i)
        page.bAjouter->click();
    // The duplicate questions quote the trimmed names, for example « secrétariat » without its
    // surrounding spaces.
    QCOMPARE(m.textes(),
             (QStringList{kSelection, kAttaches, kReserveCreation, kReserveCreation,
                          QStringLiteral("Le groupe « secrétariat » existe déjà.\r\nGarder ce "
                                         "nom ?"),
                          QStringLiteral("Le groupe « Médecins » existe déjà.\r\nGarder ce nom ?"),
                          kTropLong}));
    // Index 4 is the first duplicate question, because the two delete refusals came before the
    // three Add messages.
    QCOMPARE(m.messages.at(4).drapeaux, int(MsgFlag::OuiNon | MsgFlag::Question));
    QCOMPARE(m.invites.last().titre, QStringLiteral("TavAdmin : Gestion des groupes"));
    QCOMPARE(m.invites.last().invite, QStringLiteral("Entrez le nom du nouveau groupe"));
    QVERIFY(!m.invites.last().multiLigne);
    QCOMPARE(libelles(page.lvGroupes), avant);
    QVERIFY(!page.bExAppliquer->isEnabled());

    // Renamed in place: refused names and blanks give the label back.
    m.vider();
    for (int reponse : {MsgResultat::Ok, MsgResultat::Non, MsgResultat::Non})
        m.reponses.enqueue(reponse);
    // Row 0 ("Secrétariat") is renamed five times. A reserved name, two duplicates answered Non
    // and an over-long name each bring a message, then restore the label.
    renommer(page.lvGroupes, 0, QStringLiteral("Systeme"));
    renommer(page.lvGroupes, 0, QStringLiteral("MÉDECINS"));
    renommer(page.lvGroupes, 0, QStringLiteral("médecins"));
    renommer(page.lvGroupes, 0, QString(nom255() + QLatin1Char('x')));
    // A blank name brings no message, which is why only four texts are expected for five renames,
    // yet the label is still restored.
    renommer(page.lvGroupes, 0, QStringLiteral("   "));
    QCOMPARE(m.textes(),
             (QStringList{kReserveModification,
                          QStringLiteral("Le groupe « MÉDECINS » existe déjà.\r\nGarder ce nom ?"),
                          QStringLiteral("Le groupe « médecins » existe déjà.\r\nGarder ce nom ?"),
                          kTropLong}));
    QCOMPARE(libelles(page.lvGroupes), avant);
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    // After Apply the stored rows equal the seed, so none of the refused names reached the
    // database.
    QCOMPARE(LignesRequete(cnx, kRequeteGroupes), kGroupesStockes);
}

// Two groups stored under one name (one inactive): a change of another group is saved, every
// row as it was; a name typed that another group has is kept on "Oui", at add and at rename.
void TestGroupes::nomsEnDouble() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    // Adds code 6, "remplaçants", inactive, which differs from code 5 only by case. The table now
    // holds two groups under one case-folded name.
    executer(cnx, QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, "
                                 "ordre, inactif) VALUES (6, 'remplaçants', 0, 6, -1)"));
    TServiceMessagesScripte& m = ctx->messages();
    TfOptGroupeGestion page(ctx->contexte(), nullptr);
    page.show();
    const int secretariat = indexDe(page.lvGroupes, QStringLiteral("Secrétariat"));
    QVERIFY(secretariat >= 0);
    choisir(page.lvGroupes, secretariat);
    // A double-click toggles the doctor flag of "Secrétariat" and marks the page changed, without
    // touching either "remplaçants" row.
    Q_EMIT page.lvGroupes->itemDoubleClicked(page.lvGroupes->topLevelItem(secretariat), 0);
    page.bExAppliquer->click();
    // Saving a change to an unrelated group raises no duplicate question, even though the table
    // already holds two "remplaçants".
    QVERIFY2(m.messages.isEmpty(), qPrintable(m.textes().value(0)));
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QStringList attendu = kGroupesStockes;
    // Only row 2's flag changes, from 0 to -1. Row 6 is kept exactly as inserted.
    attendu.replace(1, QStringLiteral("2|Secrétariat|-1|1|0"));
    attendu << QStringLiteral("6|remplaçants|0|6|-1");
    QCOMPARE(LignesRequete(cnx, kRequeteGroupes), attendu);

    // "REMPLAÇANTS" matches both code 5 and code 6 case-insensitively, so one question is asked,
    // and Oui keeps the name.
    m.saisies.enqueue({1, QStringLiteral("REMPLAÇANTS")});
    m.reponses.enqueue(MsgResultat::Oui);
    page.bAjouter->click();
    // Renaming "Secrétariat" to "Médecins" asks the same question. Oui keeps the duplicate.
    m.reponses.enqueue(MsgResultat::Oui);
    renommer(page.lvGroupes, indexDe(page.lvGroupes, QStringLiteral("Secrétariat")),
             QStringLiteral("Médecins"));
    QCOMPARE(m.textes(),
             (QStringList{QStringLiteral("Le groupe « REMPLAÇANTS » existe "
                                         "déjà.\r\nGarder ce nom ?"),
                          QStringLiteral("Le groupe « Médecins » existe déjà.\r\nGarder "
                                         "ce nom ?")}));
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    const QStringList apres = LignesRequete(cnx, kRequeteGroupes);
    // Six seeded rows plus the added group.
    QCOMPARE(apres.size(), 7);
    QCOMPARE(apres.at(1), QStringLiteral("2|Médecins|-1|1|0"));
    // The new group's code is not known here, so only its label and est_medecin fields are
    // checked. It sorts last because its code is the highest.
    QVERIFY2(apres.last().section(QLatin1Char('|'), 1, 2) == QStringLiteral("REMPLAÇANTS|0"),
             qPrintable(apres.last()));
}

void TestGroupes::modifierEtValider() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    TCReferences& references = ctx->contexte().References();
    // The reference cache counts all five stored groups, including the hidden "système".
    QCOMPARE(references.NbGroupes(), 5);
    TCGroupes& groupesProgramme = ctx->contexte().Groupes();
    // Loads the program's own group list with the ordre column given, so it can be checked after
    // Apply.
    QVERIFY(groupesProgramme.Charger(true, QStringLiteral("ordre")));
    QCOMPARE(groupesProgramme.Count(), 5);
    TfOptGroupeGestion page(ctx->contexte(), nullptr);
    page.show();
    QTreeWidget* l = page.lvGroupes;

    // Doctor flag by double-click, renaming in place ("Secrétariat" becomes "Accueil").
    choisir(l, 0);
    const QPoint centre = l->visualItemRect(l->topLevelItem(0)).center();
    // A press, a release and then a double-click at the row centre follow the real mouse path. The
    // double-click flips "Secrétariat" to a doctor group.
    QTest::mousePress(l->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(l->topLevelItem(0)->toolTip(0), QStringLiteral("groupe médecin"));
    QVERIFY(page.bExAppliquer->isEnabled());
    renommer(l, 0, QStringLiteral("Accueil"));
    // Row 2 is "Système" (code 4). "SYSTÈME" is not reserved (see nomReserve_data) and only
    // restates this same group's name, so no answer is queued and none is asked.
    renommer(l, 2, QStringLiteral("SYSTÈME"));

    // Two new groups; the second one deleted at once.
    m.saisies.enqueue({1, QStringLiteral("  ") + nom255() + QStringLiteral("  ")});
    m.saisies.enqueue({1, QStringLiteral("Éphémère")});
    page.bAjouter->click();
    page.bAjouter->click();
    // Four listed groups plus the two added ones.
    QCOMPARE(l->topLevelItemCount(), 6);
    // A group not yet saved has an empty code column.
    QCOMPARE(ligne(l, 4), (QStringList{nom255(), QString(), QStringLiteral("groupe non médecin")}));
    choisir(l, 5);
    // Oui answers the delete confirmation for "Éphémère". A group never saved is still confirmed
    // first.
    m.reponses.enqueue(MsgResultat::Oui);
    page.bSupprimer->click();
    // "Remplaçants" has no user: asked, refused, then deleted.
    const int remplacants = indexDe(l, QStringLiteral("Remplaçants"));
    choisir(l, remplacants);
    // Non keeps the group. The row is selected again before the second attempt so the next click
    // targets it.
    m.reponses.enqueue(MsgResultat::Non);
    page.bSupprimer->click();
    choisir(l, remplacants);
    m.reponses.enqueue(MsgResultat::Oui);
    page.bSupprimer->click();
    QCOMPARE(
        m.textes(),
        (QStringList{QStringLiteral("Voulez-vous réellement supprimer le groupe Éphémère ?"),
                     QStringLiteral("Voulez-vous réellement supprimer le groupe Remplaçants ?"),
                     QStringLiteral("Voulez-vous réellement supprimer le groupe Remplaçants ?")}));
    QCOMPARE(m.messages.last().titre, QStringLiteral("TavAdmin : Gestion des groupes"));
    // "Éphémère" and "Remplaçants" are gone. The renames and the trimmed new name remain.
    QCOMPARE(libelles(l), (QStringList{QStringLiteral("Accueil"), QStringLiteral("Médecins"),
                                       QStringLiteral("SYSTÈME"), nom255()}));
    // Nothing written before validation.
    QCOMPARE(LignesRequete(cnx, kRequeteGroupes), kGroupesStockes);

    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QVERIFY(!page.bExAppliquer->isEnabled());
    QStringList rangees = LignesRequete(cnx, kRequeteGroupes);
    // Codes 1 to 4 plus the new group. Code 5 is deleted, and the hidden code 3 is untouched.
    QCOMPARE(rangees.size(), 5);
    const QString nouveau = rangees.takeLast();
    // est_medecin 0, ordre 0, inactif 0 for the added group.
    QVERIFY(nouveau.endsWith(QLatin1Char('|') + nom255() + QStringLiteral("|0|0|0")));
    // Stored order and state are kept.
    QCOMPARE(rangees,
             (QStringList{QStringLiteral("1|Médecins|-1|3|0"), QStringLiteral("2|Accueil|-1|1|0"),
                          QStringLiteral("3|système|1|2|0"), QStringLiteral("4|SYSTÈME|0|4|-1")}));
    // The group cache was read again; the new group shows no code until the page is reopened.
    QCOMPARE(references.NbGroupes(), 5);
    TCRefGroupeItem* accueil = nullptr;
    QVERIFY(references.GroupeParCode(2, accueil));
    QCOMPARE(accueil->libelle, QStringLiteral("Accueil"));
    QVERIFY(accueil->EstGroupeMedecin());
    // Row 3 is the new group, whose code column stays empty after Apply.
    QCOMPARE(l->topLevelItem(3)->text(1), QString());
    // So was the program's group list, with the new group's code.
    QCOMPARE(groupesProgramme.Count(), 5);
    QCOMPARE(groupesProgramme.ParCode(2)->lib_groupe, QStringLiteral("Accueil"));
    QVERIFY(groupesProgramme.ParCode(2)->est_medecin);
    // Code 5 was deleted, so ParCode returns null.
    QVERIFY(!groupesProgramme.ParCode(5));
    // Stored with order 0, it comes first.
    QCOMPARE(groupesProgramme.Item(0)->lib_groupe, nom255());
    QVERIFY(groupesProgramme.Item(0)->code_groupe > 5);
}

void TestGroupes::nomReserve_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<bool>("reserve");
    // Lower case, unaccented and capitalised forms count as reserved, while the all-caps accented
    // "SYSTÈME" and the plural "systèmes" do not.
    QTest::newRow("système") << QStringLiteral("système") << true;
    QTest::newRow("systeme") << QStringLiteral("systeme") << true;
    QTest::newRow("Système") << QStringLiteral("Système") << true;
    QTest::newRow("SYSTEME") << QStringLiteral("SYSTEME") << true;
    QTest::newRow("SYSTÈME") << QStringLiteral("SYSTÈME") << false;
    QTest::newRow("systèmes") << QStringLiteral("systèmes") << false;
}

void TestGroupes::nomReserve() {
    QFETCH(QString, nom);
    QFETCH(bool, reserve);
    QCOMPARE(TfOptGroupeGestion::EstNomReserve(nom), reserve);
}

QTEST_MAIN(TestGroupes)
#include "tst_groupes.moc"
