// The reference pages driven as a user would, on every backend: the reference tables page (a
// simple table, the civilities, the towns and their dialog), the telephone types page, the
// custom fields page, the telephone type selection and the slider control.

#include "../users/AttenteDialogue.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CReferences.h"
#include "references/OptChampSupp.h"
#include "references/OptTablesReferences.h"
#include "references/OptTelephone.h"
#include "references/VilleEdit.h"
#include "references/cTrackValue.h"
#include "settings/COption.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ListesTest.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/SelTypeTelephone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSqlRecord>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {
// This is the question asked before a modified page is left. It is compared verbatim, with its
// \r\n and its trailing space.
const QString kQuestion =
    QStringLiteral("Le paramétrage a été modifié.\r\nVoulez-vous sauver les modifications ? ");
// The page's message for deleting a stored item. It is compared verbatim, spelling included.
const QString kSupprimerStocke = QStringLiteral(
    "Il est impossible de supprimer un élément prédédement sauvegardé.\r\nEn effet ce dernier "
    "est succeptible d'être utilisé dans un des dossiers patients.\r\nDouble-cliquez sur "
    "l'élément pour lui mettreun statut inactif.");
// Shown when a town button needs a selected row and none is selected.
const QString kSelectionVille = QStringLiteral("Vous devez sélectionner un ville dans la liste");
// 50 characters with quotes of both kinds.
const QString kLibelle50 = QStringLiteral("Aide-soignant(e) d'\"accueil\" à domicile l'après-mi");

// Runs one statement with optional named parameters, passing false as Execute's second argument.
void executer(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    cnx.Execute(sql, false, p);
}

// The practice-wide options need a practitioners' group. Rows are written with their keys:
// Firebird's generators start above them (MySQL's counters follow by themselves).
void preparer(TCConnexion& cnx) {
    // This inserts practitioners' group 1 with its key written out.
    executer(cnx, QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, "
                                 "ordre, inactif) VALUES (1, 'Médecins', -1, 1, 0)"));
    if (cnx.famille() != TCConnexion::Famille::Firebird)
        return;
    // Each table's generator is named G followed by the table name and set to 100. Rows the page
    // creates later therefore get keys above the 1 to 7 written by the tests.
    for (const char* table :
         {"REF_VILLE", "REF_PROFESSION", "REF_CIVILITE", "REF_TYPE_TELEPHONE", "OPT_PARAM_MEDECIN"})
        cnx.GenerateurFix(QLatin1Char('G') + QLatin1String(table), 100);
}

// Two professions: Infirmier (1) and Kiné (2), in that order.
void deuxProfessions(TCConnexion& cnx) {
    executer(cnx, QStringLiteral("INSERT INTO REF_PROFESSION (code_profession, lib_profession, "
                                 "ordre, inactif) VALUES (1, 'Infirmier', 1, 0)"));
    executer(cnx, QStringLiteral("INSERT INTO REF_PROFESSION (code_profession, lib_profession, "
                                 "ordre, inactif) VALUES (2, 'Kiné', 2, 0)"));
}

// Sets both the current item and the selection on row ligne, so code that reads either one sees
// the same row.
void choisir(QTreeWidget* liste, int ligne) {
    liste->setCurrentItem(liste->topLevelItem(ligne));
    liste->topLevelItem(ligne)->setSelected(true);
}
} // namespace

// Each slot except trackValue takes its rows from BasesTest::ajouterDonnees, so it runs once per
// database backend. villesEtrangeres_data builds its own rows from the available backends.
class TestPagesReferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableStandard_data() { BasesTest::ajouterDonnees(); }
    void tableStandard();
    void libellesEnDouble_data() { BasesTest::ajouterDonnees(); }
    void libellesEnDouble();
    void echecSignaleUneFois_data() { BasesTest::ajouterDonnees(); }
    void echecSignaleUneFois();
    void changerOnglet_data() { BasesTest::ajouterDonnees(); }
    void changerOnglet();
    void civilites_data() { BasesTest::ajouterDonnees(); }
    void civilites();
    void villes_data() { BasesTest::ajouterDonnees(); }
    void villes();
    void villesEtrangeres_data();
    void villesEtrangeres();
    void telephones_data() { BasesTest::ajouterDonnees(); }
    void telephones();
    void telephonesEnDouble_data() { BasesTest::ajouterDonnees(); }
    void telephonesEnDouble();
    void renommerPuisQuitter_data() { BasesTest::ajouterDonnees(); }
    void renommerPuisQuitter();
    void champsSupp_data() { BasesTest::ajouterDonnees(); }
    void champsSupp();
    void selectionTypeTelephone_data() { BasesTest::ajouterDonnees(); }
    void selectionTypeTelephone();
    void trackValue();
};

void TestPagesReferences::tableStandard() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    deuxProfessions(cnx);
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.resize(700, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The page has 8 tabs, and tab 4 holds the professions in the generic list lvTable.
    QCOMPARE(page.tcTables->count(), 8);
    QCOMPARE(page.tcTables->tabText(4), QStringLiteral("Professions"));
    page.tcTables->setCurrentIndex(4);
    QTreeWidget* lv = page.lvTable;
    QCOMPARE(TextesColonne(lv), (QStringList{QStringLiteral("Infirmier"), QStringLiteral("Kiné")}));
    QVERIFY(!page.bExAppliquer->isEnabled());

    auto* bAjouter = page.findChild<QPushButton*>(QStringLiteral("bAjouter"));
    // A new item shows the default label and an empty code column until it is saved. Adding it
    // enables Appliquer.
    bAjouter->click();
    QCOMPARE(LigneVue(lv, 2), (QStringList{QStringLiteral("nouveau libellé"), QString()}));
    QVERIFY(page.bExAppliquer->isEnabled());
    // A second new item has the same label: no message.
    bAjouter->click();
    QVERIFY(m.messages.isEmpty());
    QCOMPARE(LigneVue(lv, 3), (QStringList{QStringLiteral("nouveau libellé"), QString()}));
    // Deleting the unsaved row 3 simply removes it, leaving 3 rows.
    choisir(lv, 3);
    page.findChild<QPushButton*>(QStringLiteral("bSupprimer"))->click();
    QCOMPARE(lv->topLevelItemCount(), 3);

    // In-place edits: too long and empty labels are refused; a label another item has is
    // questioned, and "Non" brings the old one back.
    m.vider();
    // Each setText goes through the page's check on in-place edits. 51 characters are refused, and
    // blanks are refused. " infirmier" is trimmed and matches "Infirmier" regardless of case, so
    // the question is asked. With "Non" the item keeps "nouveau libellé".
    QTreeWidgetItem* nouveau = lv->topLevelItem(2);
    nouveau->setText(0, kLibelle50 + QLatin1Char('x'));
    nouveau->setText(0, QStringLiteral("   "));
    m.reponses.enqueue(MsgResultat::Non);
    nouveau->setText(0, QStringLiteral(" infirmier"));
    QCOMPARE(m.textes(), (QStringList{QStringLiteral("Ce nouveau libellé est trop long !!"),
                                      QStringLiteral("Le libellé ne peut pas être vide."),
                                      QStringLiteral("Le libellé « infirmier » existe déjà dans la "
                                                     "liste.\r\nGarder ce libellé ?")}));
    // The duplicate question is the only message of the three that carries the yes/no and question
    // flags.
    QCOMPARE(m.messages.last().drapeaux, int(MsgFlag::OuiNon | MsgFlag::Question));
    QCOMPARE(nouveau->text(0), QStringLiteral("nouveau libellé"));
    // Exactly 50 characters are accepted.
    nouveau->setText(0, kLibelle50);
    QCOMPARE(nouveau->text(0), kLibelle50);

    // A stored item cannot be deleted; without a selection nothing is deleted.
    m.vider();
    // Deleting with no selection gives the first message. Row 1, Kiné, is stored, so deleting it
    // gives kSupprimerStocke.
    lv->clearSelection();
    page.findChild<QPushButton*>(QStringLiteral("bSupprimer"))->click();
    choisir(lv, 1);
    page.findChild<QPushButton*>(QStringLiteral("bSupprimer"))->click();
    QCOMPARE(m.textes(),
             (QStringList{QStringLiteral("Vous devez préalablement sélectionner l'item à "
                                         "supprimer !"),
                          kSupprimerStocke}));

    // An item not stored yet goes without a trace.
    bAjouter->click();
    choisir(lv, 3);
    page.findChild<QPushButton*>(QStringLiteral("bSupprimer"))->click();
    QCOMPARE(lv->topLevelItemCount(), 3);
    QCOMPARE(page.Liste().size(), size_t(3));
    QCOMPARE(m.textes().size(), 2);

    // Moved up, one made inactive by a double click.
    choisir(lv, 2);
    page.findChild<QPushButton*>(QStringLiteral("bMonter"))->click();
    QCOMPARE(TextesColonne(lv),
             (QStringList{QStringLiteral("Infirmier"), kLibelle50, QStringLiteral("Kiné")}));
    Q_EMIT lv->itemDoubleClicked(lv->topLevelItem(0), 0);
    QCOMPARE(lv->topLevelItem(0)->toolTip(0), QStringLiteral("Inactif"));

    m.vider();
    // The save writes order 1 to 3 from the display order. Infirmier gets inactif -1, and the new
    // item gets a key from the generator or counter, hence the check that it is above 2.
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QVERIFY(!page.bExAppliquer->isEnabled());
    const QStringList rangees =
        LignesRequete(cnx, QStringLiteral("SELECT code_profession, "
                                          "lib_profession, ordre, inactif FROM "
                                          "REF_PROFESSION ORDER BY ordre"));
    QCOMPARE(rangees.size(), 3);
    QCOMPARE(rangees.at(0), QStringLiteral("1|Infirmier|1|-1"));
    const QString code = rangees.at(1).section(QLatin1Char('|'), 0, 0);
    QVERIFY(code.toInt() > 2);
    QCOMPARE(rangees.at(1), code + QLatin1Char('|') + kLibelle50 + QStringLiteral("|2|0"));
    QCOMPARE(rangees.at(2), QStringLiteral("2|Kiné|3|0"));
    // Loaded again: the new item shows its code.
    QCOMPARE(LigneVue(lv, 1), (QStringList{kLibelle50, code}));
}

// Labels stored twice (one of them inactive) never stop a save: a move alone is applied, every
// row written as it was. A label typed that another item has is kept on "Oui".
void TestPagesReferences::libellesEnDouble() {
    // Rows 3 and 4 duplicate stored labels: INFIRMIER, which is inactive, and the default label
    // "nouveau libellé". Kiné is then moved up, and one more item is added under the default
    // label.
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    deuxProfessions(cnx);
    executer(cnx, QStringLiteral("INSERT INTO REF_PROFESSION (code_profession, lib_profession, "
                                 "ordre, inactif) VALUES (3, 'INFIRMIER', 3, -1)"));
    executer(cnx, QStringLiteral("INSERT INTO REF_PROFESSION (code_profession, lib_profession, "
                                 "ordre, inactif) VALUES (4, 'nouveau libellé', 4, 0)"));
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.show();
    page.tcTables->setCurrentIndex(4);
    QTreeWidget* lv = page.lvTable;
    choisir(lv, 1);
    page.findChild<QPushButton*>(QStringLiteral("bMonter"))->click();
    // A new item, although one is stored under its label.
    page.findChild<QPushButton*>(QStringLiteral("bAjouter"))->click();
    QCOMPARE(lv->topLevelItemCount(), 5);
    page.bExAppliquer->click();
    // Neither the move nor the duplicate labels may raise a message or an error at save. Kiné now
    // has order 1, and Infirmier has order 2.
    QVERIFY2(m.messages.isEmpty(), qPrintable(m.textes().value(0)));
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    const QString sql = QStringLiteral("SELECT code_profession, lib_profession, ordre, inactif "
                                       "FROM REF_PROFESSION ORDER BY code_profession");
    QStringList rangees = LignesRequete(cnx, sql);
    QCOMPARE(rangees.size(), 5);
    const QString code = rangees.last().section(QLatin1Char('|'), 0, 0);
    QVERIFY(code.toInt() > 4);
    QCOMPARE(rangees, (QStringList{QStringLiteral("1|Infirmier|2|0"), QStringLiteral("2|Kiné|1|0"),
                                   QStringLiteral("3|INFIRMIER|3|-1"),
                                   QStringLiteral("4|nouveau libellé|4|0"),
                                   code + QStringLiteral("|nouveau libellé|5|0")}));

    // Row 0 is Kiné after the move. Renaming it to "infirmier" asks the duplicate question, and
    // "Oui" keeps the label. The expected result replaces the row with key 2.
    m.reponses.enqueue(MsgResultat::Oui);
    lv->topLevelItem(0)->setText(0, QStringLiteral("infirmier"));
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Le libellé « infirmier » existe déjà dans "
                                                    "la liste.\r\nGarder ce libellé ?")});
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    rangees.replace(1, QStringLiteral("2|infirmier|1|0"));
    QCOMPARE(LignesRequete(cnx, sql), rangees);
}

// A save that the server refuses is reported once, by the error window; the rows stay as they
// were and the page keeps what was typed.
void TestPagesReferences::echecSignaleUneFois() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    deuxProfessions(cnx);
    // The CHECK constraint makes the server refuse any row labelled REFUS.
    executer(cnx, QStringLiteral("ALTER TABLE REF_PROFESSION ADD CONSTRAINT CK_REFUS CHECK "
                                 "(lib_profession <> 'REFUS')"));
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.tcTables->setCurrentIndex(4);
    QTreeWidget* lv = page.lvTable;
    lv->topLevelItem(0)->setText(0, QStringLiteral("REFUS"));
    m.vider();
    page.bExAppliquer->click();

    // The server's own words for the refused row.
    QString details;
    try {
        // The same refused update is run directly, with true passed to Execute, so that the
        // exception carries the server's exact wording for the comparison below.
        cnx.Execute(QStringLiteral("UPDATE REF_PROFESSION SET lib_profession = :l WHERE "
                                   "code_profession = 1"),
                    true, {{QStringLiteral("l"), QStringLiteral("REFUS")}});
    } catch (const EErreur& e) {
        details = e.message();
    }
    QVERIFY(!details.isEmpty());
    QVERIFY2(m.messages.isEmpty(), qPrintable(m.textes().join(QLatin1Char('/'))));
    // Exactly one report, through the error window, and no plain message. Its text is built by
    // TexteErreurApp from the fixed sentence, the server's details and the location.
    QCOMPARE(m.erreurs.size(), 1);
    QCOMPARE(m.erreurs[0].emplacement, QStringLiteral("TCReferences.GenericSave"));
    QCOMPARE(m.erreurs[0].texte,
             TexteErreurApp(nullptr,
                            QStringLiteral("Erreur lors de la sauvegarde d'un des "
                                           "éléments.\r\nDétails : ") +
                                details,
                            QStringLiteral("TCReferences.GenericSave")));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT code_profession, lib_profession, ordre, "
                                               "inactif FROM REF_PROFESSION ORDER BY ordre")),
             (QStringList{QStringLiteral("1|Infirmier|1|0"), QStringLiteral("2|Kiné|2|0")}));
    // After the failure, Appliquer stays enabled and the list still shows REFUS, so nothing typed
    // is lost.
    QVERIFY(page.bExAppliquer->isEnabled());
    QCOMPARE(TextesColonne(lv), (QStringList{QStringLiteral("REFUS"), QStringLiteral("Kiné")}));
}

// Changing tab offers to save the table shown: "Non" drops the change, "Oui" writes it.
void TestPagesReferences::changerOnglet() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    // Tab 7 lists REF_STATUTDOS, which needs one row to rename.
    executer(cnx, QStringLiteral("INSERT INTO REF_STATUTDOS (code_statut, lib_statut, ordre, "
                                 "inactif) VALUES (1, 'Actif', 1, 0)"));
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.show();
    page.tcTables->setCurrentIndex(7);
    page.lvTable->topLevelItem(0)->setText(0, QStringLiteral("Suivi"));
    // "Non" while leaving tab 7 drops the rename, so coming back reloads "Actif".
    m.reponses.enqueue(MsgResultat::Non);
    page.tcTables->setCurrentIndex(0);
    page.tcTables->setCurrentIndex(7);
    QCOMPARE(TextesColonne(page.lvTable), QStringList{QStringLiteral("Actif")});
    page.lvTable->topLevelItem(0)->setText(0, QStringLiteral("Suivi"));
    // "Oui" while leaving for tab 6 writes "Suivi" and turns Appliquer off again.
    m.reponses.enqueue(MsgResultat::Oui);
    page.tcTables->setCurrentIndex(6);
    QCOMPARE(m.textes(), (QStringList{kQuestion, kQuestion}));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT lib_statut, ordre FROM REF_STATUTDOS")),
             QStringList{QStringLiteral("Suivi|1")});
    QVERIFY(!page.bExAppliquer->isEnabled());
}

void TestPagesReferences::civilites() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    executer(cnx, QStringLiteral("INSERT INTO REF_CIVILITE (code_civilite, lib_civilite, "
                                 "code_sexe, type_civilite, ordre, inactif) VALUES (1, 'Madame', "
                                 "2, 1, 1, 0)"));
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.show();
    page.tcTables->setCurrentIndex(2);
    QTreeWidget* lv = page.lvCivilite;
    // Columns are label, code, sex and type. The stored values are code_sexe 2 and type_civilite
    // 1, shown as Feminin and Patients.
    QCOMPARE(LigneVue(lv, 0), (QStringList{QStringLiteral("Madame"), QStringLiteral("1"),
                                           QStringLiteral("Feminin"), QStringLiteral("Patients")}));
    page.findChild<QPushButton*>(QStringLiteral("bAjouterCiv"))->click();
    // A new civility starts with sex Inconnu and both types, and becomes the current row so the
    // controls below edit it.
    QCOMPARE(LigneVue(lv, 1),
             (QStringList{QStringLiteral("nouveau libellé"), QString(), QStringLiteral("Inconnu"),
                          QStringLiteral("Patients & Correspondants")}));
    QCOMPARE(lv->currentItem(), lv->topLevelItem(1));
    lv->topLevelItem(1)->setText(0, QStringLiteral("Maître"));
    // Masculin is chosen, and unchecking Correspondants leaves the type Patients.
    page.rbMasculin->click();
    page.chkCorrespondants->click();
    QCOMPARE(LigneVue(lv, 1),
             (QStringList{QStringLiteral("Maître"), QString(), QStringLiteral("Masculin"),
                          QStringLiteral("Patients")}));
    // Both unchecked changes nothing.
    page.chkPatients->click();
    QCOMPARE(lv->topLevelItem(1)->text(3), QStringLiteral("Patients"));
    page.bExAppliquer->click();
    QVERIFY(ctx->messages().erreurs.isEmpty());
    const QStringList rangees = LignesRequete(
        cnx, QStringLiteral("SELECT lib_civilite, code_sexe, type_civilite, ordre, inactif "
                            "FROM REF_CIVILITE ORDER BY ordre"));
    // The saved row stores Masculin as code_sexe 1 and Patients as type_civilite 1, in order 2.
    QCOMPARE(rangees,
             (QStringList{QStringLiteral("Madame|2|1|1|0"), QStringLiteral("Maître|1|1|2|0")}));
}

void TestPagesReferences::villes() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    executer(cnx, QStringLiteral("INSERT INTO REF_VILLE (code_ville, code_postal, ville) VALUES "
                                 "(1, '75001', 'PARIS')"));
    executer(cnx, QStringLiteral("INSERT INTO REF_VILLE (code_ville, code_postal, ville) VALUES "
                                 "(2, '69001', 'LYON')"));
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.show();
    page.tcTables->setCurrentIndex(6);
    QAbstractItemModel* modele = page.lvVille->model();
    // The towns list stays empty until a postcode prefix is typed and Return pressed. Here "75"
    // finds PARIS only.
    QCOMPARE(modele->rowCount(), 0);
    QCOMPARE(modele->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Code Postaux"));
    QTest::keyClicks(page.zCP, QStringLiteral("75"));
    QTest::keyClick(page.zCP, Qt::Key_Return);
    QCOMPARE(modele->rowCount(), 1);
    QCOMPARE(modele->index(0, 1).data().toString(), QStringLiteral("PARIS"));

    // A new town: an empty field is refused.
    TAttenteDialogue<TfVilleEdit> saisie([](TfVilleEdit* d) {
        // The first Ok, with both fields empty, is refused with a message and the dialog stays
        // open for the real input.
        d->bOk->click();
        QTest::keyClicks(d->zCodePostal, QStringLiteral("75020"));
        QTest::keyClicks(d->zVille, QStringLiteral("paris 20e"));
        d->bOk->click();
    });
    page.bAjouterVille->click();
    QCOMPARE(saisie.fois(), 1);
    QCOMPARE(m.textes(), QStringList{QStringLiteral("Vous ne pouvez laisser un champ vide")});
    // The town is stored in capitals and selected in the list. It is written to the table at once,
    // without Appliquer.
    QCOMPARE(modele->rowCount(), 2);
    QCOMPARE(modele->index(1, 1).data().toString(), QStringLiteral("PARIS 20E"));
    QCOMPARE(page.lvVille->selectionModel()->selectedRows().value(0).row(), 1);
    const QStringList apres = LignesRequete(
        cnx, QStringLiteral("SELECT code_postal, ville FROM REF_VILLE ORDER BY code_ville"));
    QCOMPARE(apres, (QStringList{QStringLiteral("75001|PARIS"), QStringLiteral("69001|LYON"),
                                 QStringLiteral("75020|PARIS 20E")}));

    // Changed in the dialog; only that row is written.
    page.lvVille->selectionModel()->select(
        modele->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The dialog shows the selected town's key 1. After Ok, only that row's name changes in the
    // table.
    TAttenteDialogue<TfVilleEdit> modification([](TfVilleEdit* d) {
        QCOMPARE(d->zCode->text(), QStringLiteral("1"));
        d->zVille->setText(QStringLiteral("PARIS 1ER"));
        d->bOk->click();
    });
    page.bModifierVille->click();
    QCOMPARE(modele->index(0, 1).data().toString(), QStringLiteral("PARIS 1ER"));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT ville FROM REF_VILLE WHERE code_ville = 1")),
             QStringList{QStringLiteral("PARIS 1ER")});

    // Deleted after the question.
    m.vider();
    // With no selection, both delete and modify show kSelectionVille. Then "Non" keeps the town
    // and "Oui" deletes it.
    page.lvVille->clearSelection();
    page.bSupprimerVille->click();
    page.bModifierVille->click();
    page.lvVille->selectionModel()->select(
        modele->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m.reponses.enqueue(MsgResultat::Non);
    page.bSupprimerVille->click();
    m.reponses.enqueue(MsgResultat::Oui);
    page.bSupprimerVille->click();
    const QString question =
        QStringLiteral("Voulez-vous réllement supprimer la ville : \r\n75001 - PARIS 1ER ?");
    QCOMPARE(m.textes(), (QStringList{kSelectionVille, kSelectionVille, question, question}));
    // The list keeps only PARIS 20E, and the table keeps 2 of its 3 rows. Appliquer was never
    // enabled, because towns are written directly.
    QCOMPARE(modele->rowCount(), 1);
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_ville FROM REF_VILLE ORDER BY code_ville"))
            .size(),
        2);
    QVERIFY(!page.bExAppliquer->isEnabled());
}

void TestPagesReferences::villesEtrangeres_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<QString>("stocke");
    // Each available backend gets one row per postcode shape. The base column is put in every row.
    for (const QString& base : BasesTest::disponibles()) {
        const auto ligne = [&](const char* nom, const char* saisi, const char* stocke) {
            QTest::newRow(qPrintable(base + QLatin1Char(' ') + QLatin1String(nom)))
                << base << QString::fromUtf8(saisi) << QString::fromUtf8(stocke);
        };
        ligne("belge", "6700", "6700");
        ligne("suisse", "CH-1200", "CH-1200");
        ligne("luxembourgeois", "L-1009", "L-1009");
        ligne("dix caractères", "1234567890", "1234567890");
        // Eleven characters typed are cut to the first ten by the postcode field.
        ligne("onze caractères tapés", "12345678901", "1234567890");
    }
}

// Any postcode of up to ten characters is taken as typed: towns of Belgium, Switzerland and
// Luxembourg. A town stored with such a postcode is changed without a message.
void TestPagesReferences::villesEtrangeres() {
    QFETCH(QString, saisi);
    QFETCH(QString, stocke);
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    executer(cnx, QStringLiteral("INSERT INTO REF_VILLE (code_ville, code_postal, ville) VALUES "
                                 "(1, 'B-6600', 'BASTOGNE')"));
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTablesReferences page(ctx->contexte(), nullptr);
    page.show();
    page.tcTables->setCurrentIndex(6);
    // saisi is captured by value because the lambda runs later, when the dialog opens.
    TAttenteDialogue<TfVilleEdit> saisie([saisi](TfVilleEdit* d) {
        QTest::keyClicks(d->zCodePostal, saisi);
        QTest::keyClicks(d->zVille, QStringLiteral("ailleurs"));
        d->bOk->click();
        // A refused postcode would keep the dialog open.
        if (d->isVisible())
            d->reject();
    });
    page.bAjouterVille->click();
    QCOMPARE(saisie.fois(), 1);
    // The prefix "B-66" matches only the stored BASTOGNE, whatever postcode the new town got.
    QTest::keyClicks(page.zCP, QStringLiteral("B-66"));
    QTest::keyClick(page.zCP, Qt::Key_Return);
    QAbstractItemModel* modele = page.lvVille->model();
    QCOMPARE(modele->rowCount(), 1);
    page.lvVille->selectionModel()->select(
        modele->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    TAttenteDialogue<TfVilleEdit> modification([](TfVilleEdit* d) {
        d->zVille->setText(QStringLiteral("BASTOGNE CENTRE"));
        d->bOk->click();
    });
    page.bModifierVille->click();
    QCOMPARE(modification.fois(), 1);
    // The change of a town stored with a foreign postcode must raise no message.
    QVERIFY2(m.messages.isEmpty(), qPrintable(m.textes().value(0)));
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    const QStringList rangees = LignesRequete(
        cnx, QStringLiteral("SELECT code_postal, ville FROM REF_VILLE ORDER BY code_ville"));
    // The new town is stored as typed, or cut to ten characters, with its name in capitals.
    QCOMPARE(rangees, (QStringList{QStringLiteral("B-6600|BASTOGNE CENTRE"),
                                   stocke + QStringLiteral("|AILLEURS")}));
}

void TestPagesReferences::telephones() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    // Each type gets an order equal to its key, 1 to 3.
    for (const auto& [code, libelle] : {std::pair{1, "Domicile"}, {2, "Travail"}, {3, "Portable"}})
        executer(cnx,
                 QStringLiteral("INSERT INTO REF_TYPE_TELEPHONE (code_type_telephone, "
                                "lib_type_telephone, ordre, inactif) VALUES (:c, :l, :c, 0)"),
                 {{QStringLiteral("c"), code}, {QStringLiteral("l"), QString::fromUtf8(libelle)}});
    // Option TypeTelPat1 holds 3, the key of Portable, so the first patient default shows
    // Portable.
    InsererOptionTest(cnx, 1, -1, QStringLiteral("TypeTelPat1"), 3, QVariant());
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTelephone page(ctx->contexte(), nullptr);
    page.show();
    QCOMPARE(TextesColonne(page.lvTypeTel),
             (QStringList{QStringLiteral("Domicile"), QStringLiteral("Travail"),
                          QStringLiteral("Portable")}));
    // Position 1 from its option, position 2 without option: the second type.
    QCOMPARE(page.cbDefPatient[0]->currentText(), QStringLiteral("Portable"));
    QCOMPARE(page.cbDefPatient[1]->currentText(), QStringLiteral("Travail"));
    QCOMPARE(page.cbDefCor[3]->currentText(), QStringLiteral("Domicile"));
    QVERIFY(!page.bExAppliquer->isEnabled());

    // Bad labels: too long, duplicate; a status without selection.
    page.lvTypeTel->clearSelection();
    // With no selection, the status button shows "Vous devez sélectionner un élément".
    page.bStatus->click();
    // m.saisies feeds the page's text prompts in order. The 51 quotes are refused as too long.
    m.saisies.enqueue({1, QString(51, QLatin1Char('\''))});
    page.bAjouter->click();
    // " travail " is trimmed and matches Travail regardless of case. With "Non" it is not added,
    // so Appliquer stays off.
    m.saisies.enqueue({1, QStringLiteral(" travail ")});
    m.reponses.enqueue(MsgResultat::Non);
    page.bAjouter->click();
    QCOMPARE(m.textes(), (QStringList{QStringLiteral("Vous devez sélectionner un élément"),
                                      QStringLiteral("Ce nouveau libellé est trop long !!"),
                                      QStringLiteral("Le type de téléphone « travail » existe "
                                                     "déjà.\r\nGarder ce libellé ?")}));
    QVERIFY(!page.bExAppliquer->isEnabled());
    m.vider();
    // A label with both kinds of quote is accepted and later stored as typed. The combos still
    // offer 3 types, because the new one is not saved yet.
    m.saisies.enqueue({1, QStringLiteral("Fax \"bureau\" d'accueil")});
    page.bAjouter->click();
    QCOMPARE(m.invites.last().titre, QStringLiteral("Type de Téléphone"));
    QCOMPARE(page.cbDefPatient[0]->count(), 3);
    // Domicile is made inactive and moved down, and the first correspondent default is set to
    // index 2, Portable, whose key 3 is stored.
    choisir(page.lvTypeTel, 0);
    page.bStatus->click();
    page.bDescendre->click();
    page.cbDefCor[0]->setCurrentIndex(2);
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    const QStringList rangees = LignesRequete(
        cnx, QStringLiteral("SELECT lib_type_telephone, ordre, inactif FROM REF_TYPE_TELEPHONE "
                            "ORDER BY ordre"));
    QCOMPARE(rangees, (QStringList{QStringLiteral("Travail|1|0"), QStringLiteral("Domicile|2|-1"),
                                   QStringLiteral("Portable|3|0"),
                                   QStringLiteral("Fax \"bureau\" d'accueil|4|0")}));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT valeur_num FROM OPT_PARAM_MEDECIN WHERE "
                                               "mnemonique = 'TypeTelCor1'")),
             QStringList{QStringLiteral("3")});
    // The cache was read again: the new type is offered.
    QCOMPARE(ctx->contexte().References().NbTypesTelephone(), 4);
    QCOMPARE(page.cbDefPatient[0]->count(), 4);
    // After the save, the new type's code column is filled.
    QVERIFY(!page.lvTypeTel->topLevelItem(3)->text(1).isEmpty());
    QVERIFY(!page.bExAppliquer->isEnabled());
}

// Types stored twice (one inactive) are saved with a move as they were; a label typed that
// another type has is kept on "Oui", at add and at rename.
void TestPagesReferences::telephonesEnDouble() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    // Domicile and an inactive domicile share a label, differing only in case.
    for (const auto& [code, libelle, inactif] :
         {std::tuple{1, "Domicile", 0}, {2, "domicile", -1}, {3, "Portable", 0}})
        executer(cnx,
                 QStringLiteral("INSERT INTO REF_TYPE_TELEPHONE (code_type_telephone, "
                                "lib_type_telephone, ordre, inactif) VALUES (:c, :l, :c, :i)"),
                 {{QStringLiteral("c"), code},
                  {QStringLiteral("l"), QString::fromUtf8(libelle)},
                  {QStringLiteral("i"), inactif}});
    TServiceMessagesScripte& m = ctx->messages();
    TfOptTelephone page(ctx->contexte(), nullptr);
    page.show();
    // Portable moves above the inactive domicile. The save raises no message and writes orders 1,
    // 3 and 2 by key.
    choisir(page.lvTypeTel, 2);
    page.bMonter->click();
    page.bExAppliquer->click();
    QVERIFY2(m.messages.isEmpty(), qPrintable(m.textes().value(0)));
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    const QString sql = QStringLiteral("SELECT code_type_telephone, lib_type_telephone, ordre, "
                                       "inactif FROM REF_TYPE_TELEPHONE ORDER BY "
                                       "code_type_telephone");
    QCOMPARE(LignesRequete(cnx, sql),
             (QStringList{QStringLiteral("1|Domicile|1|0"), QStringLiteral("2|domicile|3|-1"),
                          QStringLiteral("3|Portable|2|0")}));

    // Adding PORTABLE, then renaming Domicile to Portable, each asks the duplicate question. "Oui"
    // keeps both, so two active types end with the same label.
    m.saisies.enqueue({1, QStringLiteral("PORTABLE")});
    m.reponses.enqueue(MsgResultat::Oui);
    page.bAjouter->click();
    choisir(page.lvTypeTel, 0);
    m.saisies.enqueue({1, QStringLiteral("Portable")});
    m.reponses.enqueue(MsgResultat::Oui);
    page.bModifier->click();
    QCOMPARE(m.textes(), (QStringList{QStringLiteral("Le type de téléphone « PORTABLE » existe "
                                                     "déjà.\r\nGarder ce libellé ?"),
                                      QStringLiteral("Le type de téléphone « Portable » existe "
                                                     "déjà.\r\nGarder ce libellé ?")}));
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    const QStringList rangees = LignesRequete(cnx, sql);
    QCOMPARE(rangees.size(), 4);
    QCOMPARE(rangees.mid(0, 3),
             (QStringList{QStringLiteral("1|Portable|1|0"), QStringLiteral("2|domicile|3|-1"),
                          QStringLiteral("3|Portable|2|0")}));
    QVERIFY2(rangees.last().endsWith(QStringLiteral("|PORTABLE|4|0")), qPrintable(rangees.last()));
}

// A rename marks the page modified: leaving it asks, and "Oui" writes the new label.
void TestPagesReferences::renommerPuisQuitter() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    executer(cnx, QStringLiteral("INSERT INTO REF_TYPE_TELEPHONE (code_type_telephone, "
                                 "lib_type_telephone, ordre, inactif) VALUES (1, 'Domicile', 1, "
                                 "0)"));
    TServiceMessagesScripte& m = ctx->messages();
    // The page is created on the heap so that it can be deleted explicitly before the checks that
    // follow.
    auto* page = new TfOptTelephone(ctx->contexte(), nullptr);
    page->show();
    choisir(page->lvTypeTel, 0);
    m.saisies.enqueue({1, QStringLiteral("Maison")});
    page->bModifier->click();
    QCOMPARE(m.invites.last().texteInitial, QStringLiteral("Domicile"));
    // The rename shows at once in the default-type combos and enables Appliquer.
    QCOMPARE(page->cbDefPatient[0]->currentText(), QStringLiteral("Maison"));
    QVERIFY(page->bExAppliquer->isEnabled());
    // Not in the cache before it is saved.
    QCOMPARE(ctx->contexte().References().TypeTelephone(0)->libelle, QStringLiteral("Domicile"));
    m.reponses.enqueue(MsgResultat::Oui);
    // ConfirmerModifications asks kQuestion. With "Oui" it saves, and the save also refreshes the
    // references cache checked afterwards.
    page->ConfirmerModifications();
    delete page;
    QCOMPARE(m.textes(), QStringList{kQuestion});
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT lib_type_telephone FROM REF_TYPE_TELEPHONE")),
        QStringList{QStringLiteral("Maison")});
    QCOMPARE(ctx->contexte().References().TypeTelephone(0)->libelle, QStringLiteral("Maison"));
}

void TestPagesReferences::champsSupp() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    preparer(cnx);
    // Option CHAMP_LIBRE_2 gives field index 2 the type 3 and a label. Charger reloads the options
    // cache from the table before the page reads it.
    InsererOptionTest(cnx, 1, -1, QStringLiteral("CHAMP_LIBRE_2"), 3,
                      QStringLiteral("Date d'entrée"));
    QVERIFY(ctx->contexte().GlobaleOption().Charger());
    TServiceMessagesScripte& m = ctx->messages();
    TfOptChampsSupp page(ctx->contexte(), nullptr);
    page.show();
    // Fields are shown as 01 to 15. Entry n is CHAMP_LIBRE_n, so index 2 shows "03 - Date
    // d'entrée", and fields with no label show a default name.
    QCOMPARE(page.lstChamps->count(), 15);
    QCOMPARE(page.lstChamps->item(0)->text(), QStringLiteral("01 - Champ Libre n° 0"));
    QCOMPARE(page.lstChamps->item(2)->text(), QStringLiteral("03 - Date d'entrée"));
    QCOMPARE(page.lstChamps->item(14)->text(), QStringLiteral("15 - Champ Libre n° 14"));
    // The parameters box stays disabled until a field is selected.
    QVERIFY(!page.gbParametres->isEnabled());

    page.lstChamps->setCurrentRow(2);
    QVERIFY(page.gbParametres->isEnabled());
    QCOMPARE(page.cbTypeChamp->currentIndex(), 3);
    QCOMPARE(page.zNomChamp->text(), QStringLiteral("Date d'entrée"));
    QVERIFY(!page.bExAppliquer->isEnabled());
    // A field in use: its type changes only once confirmed.
    const QString question = QStringLiteral(
        "Le champ libre n° 3 est déjà utilisé comme champ « Date » : les valeurs saisies dans les "
        "dossiers patients sont conservées, mais seront lues comme « Texte ».\r\nVoulez-vous "
        "changer son type ?");
    m.reponses.enqueue(MsgResultat::Non);
    // Field 3 is in use, so changing its type asks first. "Non" puts the combo back on index 3 and
    // leaves Appliquer off; "Oui" keeps index 1.
    page.cbTypeChamp->setCurrentIndex(1);
    QCOMPARE(page.cbTypeChamp->currentIndex(), 3);
    QVERIFY(!page.bExAppliquer->isEnabled());
    m.reponses.enqueue(MsgResultat::Oui);
    page.cbTypeChamp->setCurrentIndex(1);
    QCOMPARE(m.textes(), (QStringList{question, question}));
    QVERIFY(page.bExAppliquer->isEnabled());

    // Field 5: blanks only; field 11: 180 characters with quotes.
    page.lstChamps->setCurrentRow(4);
    page.zNomChamp->setText(QStringLiteral("   "));
    const QString long180 = QString(90, QLatin1Char('\'')) + QString(90, QLatin1Char('"'));
    page.lstChamps->setCurrentRow(10);
    // Field 11 takes up to 180 characters, so the 181st typed is dropped. Field 1 takes 50.
    QCOMPARE(page.zNomChamp->maxLength(), 180);
    page.cbTypeChamp->setCurrentIndex(2);
    page.zNomChamp->setText(long180 + QStringLiteral("x"));
    QCOMPARE(page.zNomChamp->text(), long180);
    page.lstChamps->setCurrentRow(0);
    QCOMPARE(page.zNomChamp->maxLength(), 50);
    QCOMPARE(page.lstChamps->item(4)->text(), QStringLiteral("05 - Champ Libre n° 4"));
    page.bExAppliquer->click();
    QVERIFY2(m.erreurs.isEmpty(), qPrintable(m.erreurs.value(0).texte));
    QVERIFY(!page.bExAppliquer->isEnabled());
    const QStringList rangees = LignesRequete(
        cnx, QStringLiteral("SELECT mnemonique, valeur_num, valeur_chaine FROM "
                            "OPT_PARAM_MEDECIN WHERE mnemonique IN ('CHAMP_LIBRE_2', "
                            "'CHAMP_LIBRE_4', 'CHAMP_LIBRE_10') ORDER BY valeur_num"));
    // Rows are ordered by type: field 5 with type 0 and no label, field 3 with type 1 and its
    // label, and field 11 with type 2 and the 180 quotes.
    QCOMPARE(rangees, (QStringList{QStringLiteral("CHAMP_LIBRE_4|0|"),
                                   QStringLiteral("CHAMP_LIBRE_2|1|Date d'entrée"),
                                   QStringLiteral("CHAMP_LIBRE_10|2|") + long180}));
    // In the LIKE pattern, ! escapes the underscores so they match literally. All 15 fields must
    // be written.
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM OPT_PARAM_MEDECIN WHERE mnemonique "
                                          "LIKE 'CHAMP!_LIBRE!_%' ESCAPE '!'")),
        QStringList{QStringLiteral("15")});
    // After the save, the options cache holds the new label and type.
    QCOMPARE(ctx->contexte().GlobaleOption().ChampsLibres[10].libelle, long180);
    QCOMPARE(ctx->contexte().GlobaleOption().ChampsLibres[2].valeur, 1);
}

void TestPagesReferences::selectionTypeTelephone() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    // The type's key is 7 and its row is 0, so the check on Code can tell the two apart.
    executer(cnx, QStringLiteral("INSERT INTO REF_TYPE_TELEPHONE (code_type_telephone, "
                                 "lib_type_telephone, ordre, inactif) VALUES (7, 'Portable', 1, "
                                 "0)"));
    TfSelTypeTelephone dialogue(ctx->contexte());
    dialogue.show();
    QCOMPARE(dialogue.windowTitle(), QStringLiteral("Sélection du Type de Téléphone"));
    QCOMPARE(dialogue.lstTel->count(), 1);
    // Ok with no row chosen shows a message and keeps the dialog open.
    dialogue.bOk->click();
    QCOMPARE(ctx->messages().textes(),
             QStringList{QStringLiteral("Vous devez sélectionner un élément (ou annuler)")});
    QVERIFY(dialogue.isVisible());
    dialogue.lstTel->setCurrentRow(0);
    dialogue.bOk->click();
    // After a choice, the dialog returns result 1 and the key of the chosen type, not its row.
    QCOMPARE(dialogue.Resultat(), 1);
    QCOMPARE(dialogue.Code(), 7);
}

void TestPagesReferences::trackValue() {
    TccTrackValue t;
    t.SetBornes(0, 10);
    // Positions 11 and -1 lie outside the bounds 0 to 10 and are ignored, so the position stays 5.
    t.SetPosition(5);
    QCOMPARE(t.Position(), 5);
    QCOMPARE(t.pValeur->text(), QStringLiteral("5"));
    t.SetPosition(11);
    t.SetPosition(-1);
    QCOMPARE(t.Position(), 5);
    // A single step on the slider moves it to 6 and updates the label with it.
    t.tbValeur->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(t.pValeur->text(), QStringLiteral("6"));
}

// QTEST_MAIN creates a full application object, which the pages and dialogs need for their
// widgets.
QTEST_MAIN(TestPagesReferences)
#include "tst_pagesreferences.moc"
