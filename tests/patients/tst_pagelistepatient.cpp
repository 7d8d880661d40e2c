// The patient list page driven as a user would, on every backend: models and columns edited,
// moved, sorted, removed and saved, the multi-patient form lists, the refusals with their exact
// French texts, and the rows written.

#include "../users/AttenteDialogue.h"

#include "core/CConnexion.h"
#include "core/Messages.h"
#include "patients/CParListe.h"
#include "patients/ListePatientNouveau.h"
#include "patients/OptListePatient.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ListesTest.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/SelTypeTelephone.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Writes straight to the base, beside the page: preparer seeds rows with it and echecSansPerte
// deletes a column the page still shows.
void executer(TCConnexion& cnx, const QString& sql) {
    cnx.Execute(sql, false);
}

// The rows of a query, one text per row, its columns joined by "|" (NULL as "<null>").
QStringList lignes(TCConnexion& cnx, const QString& sql) {
    return LignesRequete(cnx, sql, QStringLiteral("<null>"), true);
}

// Every model row as "code|libelle|ordre|inactif|code_filtre" in display order; the tests compare
// these texts after each save, e.g. "2|Campagne|2|21|4" before any change.
QStringList listes(TCConnexion& cnx) {
    return lignes(cnx, QStringLiteral("SELECT code_liste_patient, libelle, ordre, inactif, "
                                      "code_filtre FROM PAR_LISTE_PATIENT ORDER BY ordre"));
}

// The columns of one model as "champ|libelle|ordre|trier", in stored order; a model with none
// gives an empty list, as Campagne does once its sort is set back to "nom, prénom".
QStringList colonnesDe(TCConnexion& cnx, int modele) {
    return lignes(cnx, QStringLiteral("SELECT champ, libelle, ordre, trier FROM "
                                      "PAR_LISTE_COLONNE WHERE code_liste_patient = %1 ORDER BY "
                                      "ordre")
                           .arg(modele));
}

// The item texts of a combo box in index order, so a whole list of choices can be compared at
// once.
QStringList entrees(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r.append(c->itemText(i));
    return r;
}

// Makes a top-level row current, which is how every test picks a model or a column; the page's
// details follow the current item.
void choisir(QTreeWidget* liste, int ligne) {
    liste->setCurrentItem(liste->topLevelItem(ligne));
}

// The catalogue field of that name in the tree.
void choisirChamp(QTreeWidget* arbre, const QString& nom) {
    // Only the children of the first top-level item are searched; in these tests that is the
    // "Signalitique" branch with its 37 fields.
    QTreeWidgetItem* racine = arbre->topLevelItem(0);
    for (int i = 0; i < racine->childCount(); ++i)
        if (racine->child(i)->text(0) == nom) {
            arbre->setCurrentItem(racine->child(i));
            return;
        }
    // QFAIL records the failure and returns from this helper only, so the calling test goes on
    // with whatever item was current before.
    QFAIL(qPrintable(QStringLiteral("champ absent : ") + nom));
}

// Keys written by hand stay below the ones the servers give next.
void preparer(TCConnexion& cnx) {
    // The codes are chosen by hand so the expected texts below can name them: model 1 Standard is
    // a column list with three columns, Groupe's trier NULL; model 2 Campagne holds 21, the code
    // of form Vaccins, in inactif, and filter 4.
    const char* sql[] = {
        "INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, ordre, inactif) VALUES "
        "(1, 'Médecins', -1, 1, 0)",
        "INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, code_medecin, "
        "valeur_num, valeur_chaine) VALUES (1, 'CHAMP_LIBRE_2', -1, 1, 'Groupe sanguin')",
        "INSERT INTO REF_TYPE_TELEPHONE (code_type_telephone, lib_type_telephone, ordre, "
        "inactif) VALUES (7, 'Portable', 1, 0)",
        "INSERT INTO PAR_FILTRE (code_filtre, code_medecin, libelle, hors_contexte) VALUES (4, "
        "1, 'Personnes âgées', 0)",
        "INSERT INTO PAR_FILTRE (code_filtre, code_medecin, libelle) VALUES (9, 1, "
        "'Diabétiques')",
        "INSERT INTO FTD_FORMULAIRE (code_formulaire, nom, type_page, statut_release, ordre) "
        "VALUES (21, 'Vaccins', 1, 0, 0)",
        "INSERT INTO FTD_FORMULAIRE (code_formulaire, nom, type_page, statut_release, ordre) "
        "VALUES (22, 'Allergies', 1, NULL, 0)",
        "INSERT INTO PAR_LISTE_PATIENT (code_liste_patient, libelle, ordre, inactif, "
        "code_filtre) VALUES (1, 'Standard', 1, 0, 0)",
        "INSERT INTO PAR_LISTE_PATIENT (code_liste_patient, libelle, ordre, inactif, "
        "code_filtre) VALUES (2, 'Campagne', 2, 21, 4)",
        "INSERT INTO PAR_LISTE_COLONNE (code_colonne, code_liste_patient, champ, libelle, ordre, "
        "trier) VALUES (1, 1, 'nom', 'Nom', 1, 1)",
        "INSERT INTO PAR_LISTE_COLONNE (code_colonne, code_liste_patient, champ, libelle, ordre, "
        "trier) VALUES (2, 1, 'champ2', 'Groupe', 2, NULL)",
        "INSERT INTO PAR_LISTE_COLONNE (code_colonne, code_liste_patient, champ, libelle, ordre, "
        "trier) VALUES (3, 1, 'ville', 'Ville', 3, 0)",
        "INSERT INTO PAR_LISTE_COLONNE (code_colonne, code_liste_patient, champ, libelle, ordre, "
        "trier) VALUES (4, 2, 'age', 'Age', 1, 1)",
    };
    for (const char* s : sql)
        executer(cnx, QString::fromUtf8(s));
    // Only Firebird has its generators moved here; on the other families the function stops after
    // the inserts.
    if (cnx.famille() != TCConnexion::Famille::Firebird)
        return;
    // Each generator, named G followed by the table, is set to 100, so a model or column the page
    // creates gets a code above every hand-written one.
    for (const char* table : {"OPT_PARAM_MEDECIN", "PAR_LISTE_PATIENT", "PAR_LISTE_COLONNE"})
        cnx.GenerateurFix(QLatin1Char('G') + QLatin1String(table), 100);
}

// Both the sort and the remove buttons give this refusal when no column is selected, so refus
// expects it twice.
const QString kSansChamp =
    QStringLiteral("Vous devez sélectionner le champ à enlever dans la liste du haut");
} // namespace

// Each test slot pairs with a _data slot filled by BasesTest::ajouterDonnees, so every test runs
// once per data row and calls preparer before building its page.
class TestPageListePatient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void affichage_data() { BasesTest::ajouterDonnees(); }
    void affichage();
    void colonnes_data() { BasesTest::ajouterDonnees(); }
    void colonnes();
    void nouveauModele_data() { BasesTest::ajouterDonnees(); }
    void nouveauModele();
    void formulaire_data() { BasesTest::ajouterDonnees(); }
    void formulaire();
    void supprimer_data() { BasesTest::ajouterDonnees(); }
    void supprimer();
    void refus_data() { BasesTest::ajouterDonnees(); }
    void refus();
    void echecSansPerte_data() { BasesTest::ajouterDonnees(); }
    void echecSansPerte();
};

// Declares the page as a local of the calling test, sized and shown, then waits until it is
// exposed; QVERIFY returns from the enclosing function on failure, so the macro only fits a void
// test slot.
#define PAGE(ctx, page)                                                                            \
    TfOptListePatient page(ctx->contexte(), nullptr);                                              \
    page.resize(900, 600);                                                                         \
    page.show();                                                                                   \
    QVERIFY(QTest::qWaitForWindowExposed(&page));

void TestPageListePatient::affichage() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    PAGE(ctx, page);
    QCOMPARE(page.windowTitle(), QStringLiteral("Paramétrage Liste Patient"));
    QCOMPARE(page.Tag(), 3);
    // Models are listed by ordre; no model is current yet, so the details stack shows its empty
    // page.
    QCOMPARE(TextesColonne(page.lvModele),
             (QStringList{QStringLiteral("Standard"), QStringLiteral("Campagne")}));
    QCOMPARE(page.pcDetails->currentWidget(), page.tsVide);
    // "aucun" comes first and matches code_filtre 0, as Standard shows below, then the two filters
    // inserted by preparer.
    QCOMPARE(entrees(page.cbFiltre),
             (QStringList{QStringLiteral("aucun"), QStringLiteral("Diabétiques"),
                          QStringLiteral("Personnes âgées")}));
    // Both forms of type_page 1 are offered, Allergies with its NULL statut_release included.
    QCOMPARE(entrees(page.cbCartouche),
             (QStringList{QStringLiteral("Allergies"), QStringLiteral("Vaccins")}));
    // The sort choices start with "nom, prénom", which writes no column, then the catalogue
    // fields; no telephone field is offered.
    const QStringList tri = entrees(page.cbTri);
    QCOMPARE(tri.first(), QStringLiteral("nom, prénom"));
    QCOMPARE(tri.at(1), QStringLiteral("date naissance"));
    QVERIFY(!tri.join(QString()).contains(QStringLiteral("telephone")));
    // The count, 31, is tied to the 37 fields the catalogue tree holds below.
    QCOMPARE(tri.size(), 1 + 37 - 2 - 5);
    QTreeWidgetItem* racine = page.tvChamp->topLevelItem(0);
    QCOMPARE(racine->text(0), QStringLiteral("Signalitique"));
    QCOMPARE(racine->childCount(), 37);
    // Custom fields are shown with one more than their stored number: the stored column champ2
    // appears as champ_3 below, and champ_1 is saved as champ0 in colonnes.
    QCOMPARE(racine->child(24)->text(0), QStringLiteral("champ_3"));

    choisir(page.lvModele, 0);
    QCOMPARE(page.pcDetails->currentWidget(), page.tsColonnes);
    // A column list shows title, catalogue name and a sort mark; trier 1 shows "T", while Groupe's
    // NULL trier shows a blank, as trier 0 does for Ville.
    QCOMPARE(LigneVue(page.lvDetails, 0),
             (QStringList{QStringLiteral("Nom"), QStringLiteral("nom"), QStringLiteral("T")}));
    QCOMPARE(
        LigneVue(page.lvDetails, 1),
        (QStringList{QStringLiteral("Groupe"), QStringLiteral("champ_3"), QStringLiteral(" ")}));
    QCOMPARE(page.cbFiltre->currentText(), QStringLiteral("aucun"));

    choisir(page.lvModele, 1);
    // Model 2 is a form list: its inactif 21 selects form Vaccins, its only column age is the sort
    // choice, and code_filtre 4 selects its filter.
    QCOMPARE(page.pcDetails->currentWidget(), page.tsFormulaire);
    QCOMPARE(page.cbCartouche->currentText(), QStringLiteral("Vaccins"));
    QCOMPARE(page.cbTri->currentText(), QStringLiteral("age"));
    QCOMPARE(page.cbFiltre->currentText(), QStringLiteral("Personnes âgées"));
    // Looking is not changing.
    QVERIFY(!page.Modifie());
    // Loading asked nothing of the user and raised no error.
    QVERIFY(ctx->messages().textes().isEmpty());
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

void TestPageListePatient::colonnes() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    PAGE(ctx, page);
    choisir(page.lvModele, 0);

    // A custom field, shown with its practice label; then a telephone of one type.
    choisirChamp(page.tvChamp, QStringLiteral("champ_1"));
    // Adding appends after the three stored columns, so the new field is row 3.
    page.bAjouter->click();
    QVERIFY(page.Modifie());
    QCOMPARE(
        LigneVue(page.lvDetails, 3),
        (QStringList{QStringLiteral("champ_1"), QStringLiteral("champ_1"), QStringLiteral(" ")}));
    choisirChamp(page.tvChamp, QStringLiteral("telephone(type)"));
    {
        // The waiter answers the next TfSelTypeTelephone the page opens; rejecting it must add
        // nothing, which the count of four rows then confirms.
        TAttenteDialogue<TfSelTypeTelephone> annuler([](TfSelTypeTelephone* d) { d->reject(); });
        page.bAjouter->click();
        QCOMPARE(annuler.fois(), 1);
    }
    QCOMPARE(page.lvDetails->topLevelItemCount(), 4);
    {
        // Row 0 is the only type preparer inserted, code 7, so the column becomes telephone(7)
        // titled Tél.
        TAttenteDialogue<TfSelTypeTelephone> ok([](TfSelTypeTelephone* d) {
            d->lstTel->setCurrentRow(0);
            d->bOk->click();
        });
        page.bAjouter->click();
        QCOMPARE(ok.fois(), 1);
    }
    QCOMPARE(
        LigneVue(page.lvDetails, 4),
        (QStringList{QStringLiteral("Tél"), QStringLiteral("telephone(7)"), QStringLiteral(" ")}));

    // The telephone goes to the top, becomes the sort column, "Ville" goes, "Nom" is renamed;
    // an empty title is refused.
    choisir(page.lvDetails, 4);
    // Four moves take the telephone from row 4 to row 0.
    for (int i = 0; i < 4; ++i)
        page.bDetailMonter->click();
    page.bDetailMonter->click(); // at the top: only a beep
    QCOMPARE(TextesColonne(page.lvDetails),
             (QStringList{QStringLiteral("Tél"), QStringLiteral("Nom"), QStringLiteral("Groupe"),
                          QStringLiteral("Ville"), QStringLiteral("champ_1")}));
    // Sorting marks the current row, still the telephone, and clears the T that Nom had, so only
    // one column carries the mark.
    page.bTrier->click();
    QCOMPARE(TextesColonne(page.lvDetails, 2),
             (QStringList{QStringLiteral("T"), QStringLiteral(" "), QStringLiteral(" "),
                          QStringLiteral(" "), QStringLiteral(" ")}));
    // After the moves row 3 is Ville, the one removed.
    choisir(page.lvDetails, 3);
    page.bEnlever->click();
    page.lvDetails->topLevelItem(1)->setText(0, QStringLiteral("Nom de famille"));
    // A title of only spaces is refused and Groupe keeps its text, as the next comparison shows.
    page.lvDetails->topLevelItem(2)->setText(0, QStringLiteral("   "));
    QCOMPARE(TextesColonne(page.lvDetails),
             (QStringList{QStringLiteral("Tél"), QStringLiteral("Nom de famille"),
                          QStringLiteral("Groupe"), QStringLiteral("champ_1")}));
    // Index 1 is Diabétiques, filter 9, which the model row is expected to hold after saving.
    page.cbFiltre->setCurrentIndex(1);
    // The model's name, edited in place.
    page.lvModele->topLevelItem(0)->setText(0, QStringLiteral("Standard (cabinet)"));

    // Saving renumbers ordre from each row's position, 1 to 4, writes trier 1 for the marked
    // column and 0 for every other one, Groupe's NULL included, and stores catalogue names back in
    // stored form, champ_1 as champ0.
    page.bExAppliquer->click();
    QVERIFY(m.erreurs.isEmpty());
    QVERIFY(m.textes().isEmpty());
    QVERIFY(!page.Modifie());
    QCOMPARE(listes(cnx), (QStringList{QStringLiteral("1|Standard (cabinet)|1|0|9"),
                                       QStringLiteral("2|Campagne|2|21|4")}));
    QCOMPARE(colonnesDe(cnx, 1), (QStringList{QStringLiteral("telephone(7)|Tél|1|1"),
                                              QStringLiteral("nom|Nom de famille|2|0"),
                                              QStringLiteral("champ2|Groupe|3|0"),
                                              QStringLiteral("champ0|champ_1|4|0")}));
    // The page shows what it saved, and saving again writes the same.
    QCOMPARE(page.lvModele->currentItem(), nullptr);
    choisir(page.lvModele, 0);
    QCOMPARE(TextesColonne(page.lvDetails, 1),
             (QStringList{QStringLiteral("telephone(7)"), QStringLiteral("nom"),
                          QStringLiteral("champ_3"), QStringLiteral("champ_1")}));
    QCOMPARE(page.cbFiltre->currentText(), QStringLiteral("Diabétiques"));
    // A second save of unchanged data adds no rows: model 1 keeps four columns and the table five
    // in all, with Campagne's one.
    page.Valider();
    QCOMPARE(colonnesDe(cnx, 1).size(), 4);
    QCOMPARE(lignes(cnx, QStringLiteral("SELECT COUNT(*) FROM PAR_LISTE_COLONNE")),
             QStringList{QStringLiteral("5")});
}

void TestPageListePatient::nouveauModele() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    PAGE(ctx, page);
    // A blank name, then no type: refused with the same message; then a form list.
    QStringList refus;
    // The padded name with no type and then the blank name with a type both give the same refusal
    // and leave the dialog open; the padded name with the form type is then accepted and shown
    // trimmed.
    TAttenteDialogue<TfListePatientNouveau> dialogue([&](TfListePatientNouveau* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Nouveau modèle de liste"));
        QCOMPARE(d->eNom->maxLength(), 49);
        d->eNom->setText(QStringLiteral("  Vaccinations 2025  "));
        d->bOk->click();
        d->eNom->setText(QStringLiteral("   "));
        d->rbFormulaire->setChecked(true);
        d->bOk->click();
        // Captured inside the dialog, before the accepted click, so it holds exactly the two
        // refusals.
        refus = m.textes();
        QVERIFY(d->isVisible());
        d->eNom->setText(QStringLiteral("  Vaccinations 2025  "));
        d->bOk->click();
    });
    page.bNewListe->click();
    QCOMPARE(dialogue.fois(), 1);
    const QString kRefus = QStringLiteral("Vous devez spécifier un nom et un type de liste.");
    QCOMPARE(refus, (QStringList{kRefus, kRefus}));
    QVERIFY(page.Modifie());
    QCOMPARE(TextesColonne(page.lvModele).last(), QStringLiteral("Vaccinations 2025"));
    // The new model is added last, made current and opened on the form page with no form and the
    // first sort choice.
    QCOMPARE(page.lvModele->currentItem(), page.lvModele->topLevelItem(2));
    QCOMPARE(page.pcDetails->currentWidget(), page.tsFormulaire);
    QCOMPARE(page.cbCartouche->currentIndex(), -1);
    QCOMPARE(page.cbTri->currentIndex(), 0);
    // Sorted on the birth date, no form chosen.
    page.cbTri->setCurrentIndex(1);
    // Messages are cleared so that only those of the save are checked.
    m.vider();
    page.bExAppliquer->click();
    QVERIFY(m.erreurs.isEmpty());
    const QStringList l = listes(cnx);
    QCOMPARE(l.size(), 3);
    // ordre 3 follows the two stored models, and filter 0 is aucun.
    QVERIFY2(l.last().endsWith(QStringLiteral("|Vaccinations 2025|3|999999|0")),
             qPrintable(l.last()));
    // The code is read back from the first field; the server gave it, so it is only known to be
    // above the hand-written 1 and 2.
    const int code = l.last().section(QLatin1Char('|'), 0, 0).toInt();
    QVERIFY(code > 2);
    // Sorting on the birth date writes a single sort column for the new model, trier 1 at ordre 1.
    QCOMPARE(colonnesDe(cnx, code),
             QStringList{QStringLiteral("date naissance|Date Naissance|1|1")});
}

void TestPageListePatient::formulaire() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    PAGE(ctx, page);
    choisir(page.lvModele, 1);
    // "nom, prénom": the stored sort column is deleted at validation; another form.
    page.cbTri->setCurrentIndex(0);
    // Index 0 of the forms is Allergies, code 22, the value written to inactif below; index 0 of
    // the filters is aucun, code 0.
    page.cbCartouche->setCurrentIndex(0);
    page.cbFiltre->setCurrentIndex(0);
    QVERIFY(page.Modifie());
    // Leaving and coming back keeps the choices.
    choisir(page.lvModele, 0);
    choisir(page.lvModele, 1);
    QCOMPARE(page.cbTri->currentIndex(), 0);
    QCOMPARE(page.cbCartouche->currentText(), QStringLiteral("Allergies"));
    page.bExAppliquer->click();
    QVERIFY(ctx->messages().erreurs.isEmpty());
    QCOMPARE(listes(cnx), (QStringList{QStringLiteral("1|Standard|1|0|0"),
                                       QStringLiteral("2|Campagne|2|22|0")}));
    // With "nom, prénom" the form list keeps no stored column at all, while Standard's three are
    // untouched.
    QCOMPARE(colonnesDe(cnx, 2), QStringList());
    QCOMPARE(colonnesDe(cnx, 1).size(), 3);

    // A sort field chosen, dropped, then chosen again before saving: one column, kept.
    choisir(page.lvModele, 1);
    // Index 2 is code patient; saving while model 0 is current still writes model 2's pending
    // choice.
    page.cbTri->setCurrentIndex(2);
    choisir(page.lvModele, 0);
    page.bExAppliquer->click();
    QCOMPARE(colonnesDe(cnx, 2), QStringList{QStringLiteral("code patient|Code|1|1")});
    choisir(page.lvModele, 1);
    page.cbTri->setCurrentIndex(0);
    choisir(page.lvModele, 0);
    choisir(page.lvModele, 1);
    // Dropped to "nom, prénom" and then set to index 3 before saving: only the numero dossier
    // column is stored, not both.
    page.cbTri->setCurrentIndex(3);
    page.bExAppliquer->click();
    QVERIFY(ctx->messages().erreurs.isEmpty());
    QCOMPARE(colonnesDe(cnx, 2), QStringList{QStringLiteral("numero dossier|Référence|1|1")});
}

void TestPageListePatient::supprimer() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    PAGE(ctx, page);
    // A model never stored, deleted: nothing to write for it.
    TAttenteDialogue<TfListePatientNouveau> dialogue([](TfListePatientNouveau* d) {
        d->eNom->setText(QStringLiteral("Essai"));
        d->rbNormal->setChecked(true);
        d->bOk->click();
    });
    // A normal model opens on the columns page, unlike a form list.
    page.bNewListe->click();
    QCOMPARE(page.pcDetails->currentWidget(), page.tsColonnes);
    // Deleting the unsaved model removes it from the page data alone, leaving the two stored
    // models.
    page.bModeleSupprimer->click();
    QCOMPARE(page.Donnees().items.size(), size_t(2));
    QCOMPARE(page.pcDetails->currentWidget(), page.tsVide);
    // The stored "Standard": its columns go first, then the model; the other stays.
    choisir(page.lvModele, 0);
    // The deletion stays on the page until saving: the base still holds both models.
    page.bModeleSupprimer->click();
    QCOMPARE(TextesColonne(page.lvModele), QStringList{QStringLiteral("Campagne")});
    QCOMPARE(listes(cnx).size(), 2);
    page.bExAppliquer->click();
    QVERIFY(m.erreurs.isEmpty());
    QVERIFY(m.textes().isEmpty());
    // The remaining model is renumbered to ordre 1, and only Campagne's column 4 is left,
    // Standard's three gone with their model.
    QCOMPARE(listes(cnx), QStringList{QStringLiteral("2|Campagne|1|21|4")});
    QCOMPARE(lignes(cnx, QStringLiteral("SELECT code_colonne FROM PAR_LISTE_COLONNE")),
             QStringList{QStringLiteral("4")});
    // The page data follows the save with one model.
    QCOMPARE(page.Donnees().items.size(), size_t(1));
}

void TestPageListePatient::refus() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    PAGE(ctx, page);
    const QStringList avant = listes(cnx);
    // Each click below is made with nothing or the wrong thing selected and gives one refusal, in
    // this order: delete with no model, add with no field, add with the root branch, add a field
    // with no model, then sort and remove with no column.
    page.bModeleSupprimer->click();
    page.bAjouter->click();
    page.tvChamp->setCurrentItem(page.tvChamp->topLevelItem(0));
    page.bAjouter->click();
    choisirChamp(page.tvChamp, QStringLiteral("age"));
    page.bAjouter->click();
    page.bTrier->click();
    page.bEnlever->click();
    QCOMPARE(
        m.textes(),
        (QStringList{
            QStringLiteral("Vous devez sélectionner dans la liste ci-dessus le modèle a supprimer"),
            QStringLiteral("Vous devez d'abord sélectionner un élément dans la liste du bas"),
            QStringLiteral("Cet élément n'est pas sélectionnable."),
            QStringLiteral("Auncun modèle de liste n'est sélectionné (liste de gauche)"),
            kSansChamp, kSansChamp}));
    // Every refusal is shown with an Ok button alone.
    for (const DemandeMessage& d : std::as_const(m.messages))
        QCOMPARE(d.boutons, BoutonsMessage::Ok);
    // No refusal marks the page modified.
    QVERIFY(!page.Modifie());
    // An empty model name is refused and the former one comes back.
    page.lvModele->topLevelItem(0)->setText(0, QString());
    QCOMPARE(page.lvModele->topLevelItem(0)->text(0), QStringLiteral("Standard"));
    QVERIFY(!page.Modifie());
    // Moving the only row beyond the edge changes nothing.
    choisir(page.lvModele, 0);
    // Moving the first row up does nothing; moving it down with two models swaps them, and saving
    // writes Campagne at ordre 1 and Standard at 2.
    page.bModeleMonter->click();
    QVERIFY(!page.Modifie());
    page.bModeleDescendre->click();
    QVERIFY(page.Modifie());
    page.bExAppliquer->click();
    QCOMPARE(listes(cnx), (QStringList{QStringLiteral("2|Campagne|1|21|4"),
                                       QStringLiteral("1|Standard|2|0|0")}));
    Q_UNUSED(avant);
}

// Another station deleted a column this page removes too: the save fails with its message,
// nothing is written, and the page keeps every change for a second try.
void TestPageListePatient::echecSansPerte() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    PAGE(ctx, page);
    choisir(page.lvModele, 0);
    // Three pending changes: a rename, an added age column, and the removal of row 2, Ville,
    // stored as code_colonne 3.
    page.lvModele->topLevelItem(0)->setText(0, QStringLiteral("Renommé"));
    choisirChamp(page.tvChamp, QStringLiteral("age"));
    page.bAjouter->click();
    choisir(page.lvDetails, 2);
    page.bEnlever->click();
    // The same column is deleted behind the page, so the save's removal of code 3 no longer
    // matches a stored row.
    executer(cnx, QStringLiteral("DELETE FROM PAR_LISTE_COLONNE WHERE code_colonne = 3"));
    const QStringList avant = listes(cnx);
    const QStringList colonnesAvant = colonnesDe(cnx, 1);
    // One error is reported whose text holds the save failure line and a details line; the rename
    // and the age column are not written either, so nothing of the save reaches the base.
    page.bExAppliquer->click();
    QCOMPARE(m.erreurs.size(), 1);
    QVERIFY2(m.erreurs.first().texte.contains(
                 QStringLiteral("Erreur lors de la sauvegarde du modele de liste.\r\nDétails : ")),
             qPrintable(m.erreurs.first().texte));
    QCOMPARE(listes(cnx), avant);
    QCOMPARE(colonnesDe(cnx, 1), colonnesAvant);
    // The page stays modified and keeps the rename and its three columns, Nom, Groupe and Age,
    // ready to save again.
    QVERIFY(page.Modifie());
    QCOMPARE(TextesColonne(page.lvModele).first(), QStringLiteral("Renommé"));
    choisir(page.lvModele, 0);
    QCOMPARE(TextesColonne(page.lvDetails),
             (QStringList{QStringLiteral("Nom"), QStringLiteral("Groupe"), QStringLiteral("Age")}));
}

QTEST_MAIN(TestPageListePatient)
#include "tst_pagelistepatient.moc"
