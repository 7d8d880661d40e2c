// Patient list models, their columns and the saved filters, on every backend: what is saved is
// read back exactly, deletions, the two forms of the custom field names, and a failed save that
// leaves the database and the objects as they were.

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "patients/CFiltreCustom.h"
#include "patients/CParListe.h"
#include "settings/COption.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QSqlRecord>
#include <QtTest>

namespace {
// Runs setup or tampering SQL directly on the connection, beside the model classes under test.
void executer(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    cnx.Execute(sql, false, p);
}

// The rows of a query, one text per row, its columns joined by "|" (NULL as "<null>").
QStringList lignes(TCConnexion& cnx, const QString& sql) {
    return LignesRequete(cnx, sql, QStringLiteral("<null>"), true);
}

// One text per saved model in ordre, as "libelle|ordre|inactif|code_filtre". The third field is
// expected to equal the model's formulaire: 7, or 999999 when none was chosen.
QStringList listes(TCConnexion& cnx) {
    return lignes(cnx, QStringLiteral("SELECT libelle, ordre, inactif, code_filtre FROM "
                                      "PAR_LISTE_PATIENT ORDER BY ordre"));
}

// Columns joined to their model's label and sorted by model order, then column order, as
// "model|champ|libelle|ordre|trier". champ appears in its stored form.
QStringList colonnes(TCConnexion& cnx) {
    return lignes(cnx, QStringLiteral("SELECT L.libelle, C.champ, C.libelle, C.ordre, C.trier "
                                      "FROM PAR_LISTE_COLONNE C INNER JOIN PAR_LISTE_PATIENT L ON "
                                      "L.code_liste_patient = C.code_liste_patient ORDER BY "
                                      "L.ordre, C.ordre"));
}

// Builds a column without a code, so the next save treats it as new and gives it one.
std::unique_ptr<TCParListeColonne> colonne(const QString& champ, const QString& libelle, int ordre,
                                           int trier = 0) {
    auto c = std::make_unique<TCParListeColonne>();
    c->champ = champ;
    c->libelle = libelle;
    c->ordre = ordre;
    c->trier = trier;
    return c;
}

// A column list "Standard" (nom sorted, the third custom field, a work telephone) and a
// multi-patient form list "Campagne" on form 7 with filter 3, saved.
void deuxModeles(TCConnexion& cnx, TCParListes& l) {
    auto a = std::make_unique<TCParListe>(cnx);
    a->libelle = QStringLiteral("Standard");
    a->ordre = 1;
    a->colonnes.push_back(colonne(QStringLiteral("nom"), QStringLiteral("Nom"), 1, 1));
    a->colonnes.push_back(colonne(QStringLiteral("champ_3"), QStringLiteral("Né(e) à"), 2));
    // ChampsListe::Telephone(2) yields "telephone(2)", which is stored unchanged.
    a->colonnes.push_back(colonne(ChampsListe::Telephone(2), QStringLiteral("Tél"), 3));
    auto b = std::make_unique<TCParListe>(cnx);
    b->libelle = QStringLiteral("Campagne");
    b->ordre = 2;
    // type 1 makes this a form list; it has no columns of its own.
    b->type = 1;
    b->formulaire = 7;
    b->code_filtre = 3;
    l.items.push_back(std::move(a));
    l.items.push_back(std::move(b));
    // Saving the collection writes both models with their columns, in one call. A false result
    // fails the calling test here.
    QVERIFY(l.Sauver(true));
}
} // namespace

class TestListesPatients : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formes_data();
    void formes();
    void sauverRelire_data() { BasesTest::ajouterDonnees(); }
    void sauverRelire();
    void formulaireSansChoix_data() { BasesTest::ajouterDonnees(); }
    void formulaireSansChoix();
    void modifierEtEnlever_data() { BasesTest::ajouterDonnees(); }
    void modifierEtEnlever();
    void supprimerModele_data() { BasesTest::ajouterDonnees(); }
    void supprimerModele();
    void echecSansPerte_data() { BasesTest::ajouterDonnees(); }
    void echecSansPerte();
    void filtres_data() { BasesTest::ajouterDonnees(); }
    void filtres();
    void catalogue_data() { BasesTest::ajouterDonnees(); }
    void catalogue();
    void formulaires_data() { BasesTest::ajouterDonnees(); }
    void formulaires();
};

void TestListesPatients::formes_data() {
    QTest::addColumn<QString>("affiche");
    QTest::addColumn<QString>("stocke");
    // FormeStockee maps "champ_N" with N from 1 to "champ" followed by N-1: champ_3 gives champ2
    // and champ_15 gives champ14. FormeAffichee maps it back. Names without that shape (no digits,
    // digits followed by text, zero, or non-custom names) pass through unchanged in both
    // directions.
    QTest::addColumn<QString>("rendu"); // the stored form shown again
    QTest::newRow("premier") << "champ_1"
                             << "champ0"
                             << "champ_1";
    QTest::newRow("troisième") << "champ_3"
                               << "champ2"
                               << "champ_3";
    QTest::newRow("quinzième") << "champ_15"
                               << "champ14"
                               << "champ_15";
    QTest::newRow("nom") << "nom"
                         << "nom"
                         << "nom";
    QTest::newRow("téléphone") << "telephone(4)"
                               << "telephone(4)"
                               << "telephone(4)";
    QTest::newRow("sans numéro") << "champ_"
                                 << "champ_"
                                 << "champ_";
    QTest::newRow("numéro et texte") << "champ_3b"
                                     << "champ_3b"
                                     << "champ_3b";
    QTest::newRow("zéro") << "champ_0"
                          << "champ_0"
                          << "champ_0";
}

void TestListesPatients::formes() {
    QFETCH(QString, affiche);
    QFETCH(QString, stocke);
    QFETCH(QString, rendu);
    QCOMPARE(ChampsListe::FormeStockee(affiche), stocke);
    QCOMPARE(ChampsListe::FormeAffichee(stocke), rendu);
    // Stored twice is stored once.
    QCOMPARE(ChampsListe::FormeStockee(stocke), stocke);
}

void TestListesPatients::sauverRelire() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TCParListes l(cnx);
    deuxModeles(cnx, l);
    // Sauver assigns positive codes to every model and column it inserts.
    QVERIFY(l.items[0]->code > 0);
    QVERIFY(l.items[1]->code > 0);
    for (const auto& c : l.items[0]->colonnes)
        QVERIFY(c->code > 0);
    // "Standard" is written with 0 in the third field and 0 as filter. Its third custom field is
    // written as champ2.
    QCOMPARE(listes(cnx),
             (QStringList{QStringLiteral("Standard|1|0|0"), QStringLiteral("Campagne|2|7|3")}));
    QCOMPARE(colonnes(cnx), (QStringList{QStringLiteral("Standard|nom|Nom|1|1"),
                                         QStringLiteral("Standard|champ2|Né(e) à|2|0"),
                                         QStringLiteral("Standard|telephone(2)|Tél|3|0")}));

    // A second collection reads the same rows back. Charger loads models only: colonnesChargees
    // stays false until ChargerColonnes fills the columns.
    TCParListes relu(cnx);
    QVERIFY(relu.Charger(true));
    QCOMPARE(relu.items.size(), size_t(2));
    TCParListe& a = *relu.items[0];
    TCParListe& b = *relu.items[1];
    QCOMPARE(a.code, l.items[0]->code);
    QCOMPARE(a.libelle, QStringLiteral("Standard"));
    QCOMPARE(a.type, 0);
    QCOMPARE(a.formulaire, 0);
    QVERIFY(!a.colonnesChargees);
    QCOMPARE(b.type, 1);
    QCOMPARE(b.formulaire, 7);
    QCOMPARE(b.code_filtre, 3);
    QVERIFY(a.ChargerColonnes(true));
    QVERIFY(a.colonnesChargees);
    QCOMPARE(a.colonnes.size(), size_t(3));
    QCOMPARE(a.colonnes[1]->champ, QStringLiteral("champ2"));
    QCOMPARE(ChampsListe::FormeAffichee(a.colonnes[1]->champ), QStringLiteral("champ_3"));
    // Loaded columns point back at their model through code_liste_patient.
    QCOMPARE(a.colonnes[1]->code_liste_patient, a.code);
    QCOMPARE(a.colonnes[0]->trier, 1);
    // A successful save and reload put nothing in the error list.
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

void TestListesPatients::formulaireSansChoix() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TCParListe m(cnx);
    m.libelle = QStringLiteral("Sans formulaire");
    m.type = 1;
    m.formulaire = 0;
    QVERIFY(m.Sauver(true));
    // A form list saved with formulaire 0 is written with 999999 in its place, and loading returns
    // 999999, not 0. ordre was never set, so it is 0.
    QCOMPARE(listes(cnx), QStringList{QStringLiteral("Sans formulaire|0|999999|0")});
    TCParListes relu(cnx);
    QVERIFY(relu.Charger(true));
    QCOMPARE(relu.items.front()->type, 1);
    QCOMPARE(relu.items.front()->formulaire, 999999);
}

void TestListesPatients::modifierEtEnlever() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TCParListes l(cnx);
    deuxModeles(cnx, l);
    TCParListe& a = *l.items[0];
    const int enleve = a.colonnes[1]->code;
    // A negated code marks a saved column for deletion on the next save of its model.
    a.colonnes[1]->code = -enleve;
    a.colonnes[2]->libelle = QStringLiteral("Travail");
    a.colonnes[2]->ordre = 2;
    // The unsaved "age" column is inserted by the same save that renames the model and edits the
    // third column.
    a.colonnes.push_back(colonne(QStringLiteral("age"), QStringLiteral("Age"), 3));
    a.libelle = QStringLiteral("Standard bis");
    QVERIFY(a.Sauver(true));
    // The marked column is removed from the vector as well as from the table, so the vector goes
    // from four entries back to three, and index 1 now holds the edited telephone column.
    QCOMPARE(a.colonnes.size(), size_t(3));
    QCOMPARE(a.colonnes[1]->libelle, QStringLiteral("Travail"));
    QCOMPARE(listes(cnx).first(), QStringLiteral("Standard bis|1|0|0"));
    QCOMPARE(colonnes(cnx), (QStringList{QStringLiteral("Standard bis|nom|Nom|1|1"),
                                         QStringLiteral("Standard bis|telephone(2)|Travail|2|0"),
                                         QStringLiteral("Standard bis|age|Age|3|0")}));
    // Counts rows still carrying the removed code, to prove the delete reached the database.
    QCOMPARE(cnx.lookupInt(QStringLiteral("COUNT(*)"), QStringLiteral("PAR_LISTE_COLONNE"),
                           QStringLiteral("code_colonne = :c"), {{QStringLiteral("c"), enleve}}),
             0);
}

void TestListesPatients::supprimerModele() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TCParListes l(cnx);
    deuxModeles(cnx, l);
    // The second model gets a column of its own, which must stay.
    l.items[1]->colonnes.push_back(colonne(QStringLiteral("age"), QStringLiteral("Age"), 1, 1));
    QVERIFY(l.items[1]->Sauver(true));
    // A negated model code deletes that model and its columns when the collection is saved, and
    // removes it from items. The other model's column row stays, so exactly one column row is
    // left.
    l.items[0]->code = -l.items[0]->code;
    QVERIFY(l.Sauver(true));
    QCOMPARE(l.items.size(), size_t(1));
    QCOMPARE(listes(cnx), QStringList{QStringLiteral("Campagne|2|7|3")});
    QCOMPARE(colonnes(cnx), QStringList{QStringLiteral("Campagne|age|Age|1|1")});
    QCOMPARE(lignes(cnx, QStringLiteral("SELECT COUNT(*) FROM PAR_LISTE_COLONNE")),
             QStringList{QStringLiteral("1")});
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

// A column that another station deleted meanwhile makes the save fail: nothing is written, the
// new model and its new column get their codes back to 0, and the error says why.
void TestListesPatients::echecSansPerte() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    TCParListes l(cnx);
    deuxModeles(cnx, l);
    auto n = std::make_unique<TCParListe>(cnx);
    n->libelle = QStringLiteral("Nouveau");
    n->ordre = 3;
    n->colonnes.push_back(colonne(QStringLiteral("ville"), QStringLiteral("Ville"), 1));
    // The reference stays valid after the unique_ptr moves into items and after the swap, since
    // only the owning pointers move.
    TCParListe& nouveau = *n;
    l.items.push_back(std::move(n));
    TCParListe& a = *l.items[0];
    a.libelle = QStringLiteral("Renommé");
    // The third column is deleted in the table and then marked for deletion in the model. The
    // second delete affects no row, which makes the save fail with the message checked below.
    const int disparue = a.colonnes[2]->code;
    executer(cnx, QStringLiteral("DELETE FROM PAR_LISTE_COLONNE WHERE code_colonne = :c"),
             {{QStringLiteral("c"), disparue}});
    a.colonnes[2]->code = -disparue;
    // Table dumps taken before the attempt, compared afterwards to show that everything written
    // during it was undone.
    const QStringList avantListes = listes(cnx);
    const QStringList avantColonnes = colonnes(cnx);
    // The new model is saved after the failing one: put it first.
    std::swap(l.items[0], l.items[2]);
    QVERIFY(!l.Sauver(true));
    QCOMPARE(listes(cnx), avantListes);
    QCOMPARE(colonnes(cnx), avantColonnes);
    QCOMPARE(nouveau.code, 0);
    QCOMPARE(nouveau.colonnes.front()->code, 0);
    // After the failure the marked column is still in the vector with its negative code, so the
    // same objects can be saved again.
    QCOMPARE(a.colonnes.size(), size_t(3));
    QCOMPARE(a.colonnes[2]->code, -disparue);
    const TServiceMessagesScripte& m = ctx->messages();
    QCOMPARE(m.erreurs.size(), 1);
    QVERIFY2(m.erreurs.first().texte.contains(
                 QStringLiteral("Erreur lors de la sauvegarde du modele de liste.\r\nDétails : ")),
             qPrintable(m.erreurs.first().texte));
    QVERIFY(m.erreurs.first().texte.contains(
        QStringLiteral("Le résultat de l'effacement de l'enregistrement est différent de 1.")));
    // emplacement names the method that reported the error.
    QCOMPARE(m.erreurs.first().emplacement, QStringLiteral("TCParListe.Sauver"));
    // Once the cause is gone, the same objects save.
    a.colonnes[2]->code = 0;
    ctx->messages().vider();
    QVERIFY(l.Sauver(true));
    QCOMPARE(listes(cnx),
             (QStringList{QStringLiteral("Renommé|1|0|0"), QStringLiteral("Campagne|2|7|3"),
                          QStringLiteral("Nouveau|3|0|0")}));
}

void TestListesPatients::filtres() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    // Filter 4 is inserted with hors_contexte 0 and two details. Filter 9 leaves that column out
    // and has one detail with only its type and code set.
    executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE (code_filtre, code_medecin, libelle, "
                                 "hors_contexte) VALUES (4, 2, 'Personnes âgées', 0)"));
    executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE (code_filtre, code_medecin, libelle) "
                                 "VALUES (9, 1, 'Diabétiques')"));
    executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE_DETAILS (code_item_filtre, code_filtre, "
                                 "operateur, type_item, code, champ_fusion, incidence_reponse1, "
                                 "type_valeurs, reponse1, contexte) VALUES (31, 4, 0, 0, 0, "
                                 "'age', '>=', 1, '65', 2)"));
    executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE_DETAILS (code_item_filtre, code_filtre, "
                                 "operateur, type_item, code, reponse1) VALUES (12, 4, 1, 3, 8, "
                                 "'x')"));
    executer(cnx, QStringLiteral("INSERT INTO PAR_FILTRE_DETAILS (code_item_filtre, code_filtre, "
                                 "type_item, code) VALUES (20, 9, 3, 5)"));
    TCFiltres f(cnx);
    QVERIFY(f.Charger(true));
    // Filter 9 loads first, although its code is higher. A filter written without hors_contexte
    // reads back as 1, and a detail without contexte reads as 0.
    QCOMPARE(f.items.size(), size_t(2));
    const TCFiltreCustom& diab = *f.items[0];
    const TCFiltreCustom& ages = *f.items[1];
    QCOMPARE(diab.libelle, QStringLiteral("Diabétiques"));
    QCOMPARE(diab.hors_contexte, 1);
    QCOMPARE(diab.code_medecin, 1);
    QCOMPARE(diab.items.size(), size_t(1));
    QCOMPARE(diab.items[0]->code, 5);
    QCOMPARE(diab.items[0]->contexte, 0);
    QCOMPARE(ages.hors_contexte, 0);
    QCOMPARE(ages.items.size(), size_t(2));
    // Details come back with 12 before 31, the reverse of their insertion order.
    QCOMPARE(ages.items[0]->code_item_filtre, 12);
    QCOMPARE(ages.items[1]->code_item_filtre, 31);
    QCOMPARE(ages.items[1]->champ_fusion, QStringLiteral("age"));
    QCOMPARE(ages.items[1]->incidence_reponse1, QStringLiteral(">="));
    QCOMPARE(ages.items[1]->reponse1, QStringLiteral("65"));
    QCOMPARE(ages.items[1]->type_valeurs, 1);
    QCOMPARE(ages.items[1]->contexte, 2);
    // ParCode looks up by filter code only. 5 is a detail's code, so it finds nothing.
    QCOMPARE(f.ParCode(9), &diab);
    QCOMPARE(f.ParCode(5), nullptr);
    // The details of one filter alone.
    TCFiltreCustom seul;
    seul.code_filtre = 4;
    QVERIFY(seul.ChargerDetails(cnx, true));
    QCOMPARE(seul.items.size(), size_t(2));
    QCOMPARE(seul.items[0]->operateur, 1);
}

void TestListesPatients::catalogue() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    // The group row and the CHAMP_LIBRE_2 parameter give the third custom field the caption
    // "Groupe sanguin". The parameter's number is one less than the displayed one, as in the
    // stored form champ2.
    executer(cnx, QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, "
                                 "ordre, inactif) VALUES (1, 'Médecins', -1, 1, 0)"));
    executer(cnx, QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                                 "code_medecin, valeur_num, valeur_chaine) VALUES (1, "
                                 "'CHAMP_LIBRE_2', -1, 1, 'Groupe sanguin')"));
    const QList<TChampListe> c = ChampsListe::Catalogue(ctx->contexte().GlobaleOption());
    // The catalogue holds 37 entries: 22 fixed fields at indexes 0 to 21, then champ_1 to champ_15
    // at 22 to 36. A custom field without a caption is labelled with its own name.
    QCOMPARE(c.size(), 37);
    QCOMPARE(c[0].nom, QStringLiteral("nom"));
    QCOMPARE(c[2].libelle, QStringLiteral("Date Naissance"));
    QCOMPARE(c[13].nom, QStringLiteral("telephone(type)"));
    QCOMPARE(c[13].libelle, QStringLiteral("Tél"));
    QCOMPARE(c[21].nom, QStringLiteral("date sortiep"));
    QCOMPARE(c[21].libelle, QStringLiteral("sortie prévue"));
    QCOMPARE(c[22].nom, QStringLiteral("champ_1"));
    QCOMPARE(c[22].libelle, QStringLiteral("champ_1"));
    QCOMPARE(c[24].nom, QStringLiteral("champ_3"));
    QCOMPARE(c[24].libelle, QStringLiteral("Groupe sanguin"));
    QCOMPARE(c[36].nom, QStringLiteral("champ_15"));
}

void TestListesPatients::formulaires() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    // Values are (code, name, type_page, statut_release, ordre). Only forms 5 and 1 are kept. Form
    // 2 has statut_release 1, form 3 has ordre 2 and form 4 has type_page 2. A NULL
    // statut_release, as on form 1, does not exclude a form.
    const char* lignesFormulaires[] = {"(1, 'Vaccins', 1, NULL, 0)", "(2, 'Ancien', 1, 1, 0)",
                                       "(3, 'Sous-page', 1, 0, 2)", "(4, 'Autre type', 2, 0, 0)",
                                       "(5, 'Allergies', 1, 0, 0)"};
    for (const char* v : lignesFormulaires)
        executer(cnx, QStringLiteral("INSERT INTO FTD_FORMULAIRE (code_formulaire, nom, "
                                     "type_page, statut_release, ordre) VALUES ") +
                          QLatin1String(v));
    QList<QPair<int, QString>> f;
    QVERIFY(FormulairesMultiPatients::Charger(cnx, f));
    // The kept forms come back in name order.
    QCOMPARE(f, (QList<QPair<int, QString>>{{5, QStringLiteral("Allergies")},
                                            {1, QStringLiteral("Vaccins")}}));
}

QTEST_GUILESS_MAIN(TestListesPatients)
#include "tst_listespatients.moc"
