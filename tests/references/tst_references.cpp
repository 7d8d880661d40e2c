// Reference tables: catalogue, loaders, savers, the telephone-type and group cache and the
// gateway nomenclatures, on every backend.

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CNomenclature.h"
#include "references/CReferences.h"
#include "references/CTablesReferences.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QSqlRecord>
#include <QtTest>

namespace {
// Prefix the savers put before the specific reason. Tests append that reason and wrap the result
// in TexteErreurApp to get the full expected error text.
const QString kErreurSauvegarde =
    QStringLiteral("Erreur lors de la sauvegarde d'un des éléments.\r\nDétails : ");
// Expected reason when a delete changes a number of rows other than one. Here it comes from a
// negative code that points at no stored row, such as -42 or -77.
const QString kEffacement =
    QStringLiteral("Le résultat de l'effacement de l'enregistrement est différent de 1.");
// What Commit throws on a caller's unit once an inner save has failed inside it. The unit is
// rolled back instead of committed.
const QString kAnnulee = QStringLiteral("La transaction a été annulée : une opération a échoué.");
// 60 characters, accents and an apostrophe among them.
const QString kLibelle60 =
    QStringLiteral("Chirurgien-dentiste d'État spécialisé en orthodontie à Nîmes");

// Fixture shorthand that passes the statement and its named parameters to Execute. The second
// argument is always false here, and p defaults to no parameters.
void executer(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    cnx.Execute(sql, false, p);
}

// A row of a generic reference table (REF_PROFESSION unless told).
void insererGenerique(TCConnexion& cnx, int code, const QString& libelle, const QVariant& ordre,
                      const QVariant& inactif, const TTableReference& t) {
    // Table and column names come from a catalogue entry, so one helper fills any generic table.
    // Only the values are bound. Passing QVariant() for ordre or inactif stores NULL, which the
    // "Nulle" row of chargerListe relies on.
    executer(cnx,
             QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") + t.cle +
                 QStringLiteral(", ") + t.libelle +
                 QStringLiteral(", ordre, inactif) VALUES (:c, :l, :o, :i)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("l"), libelle},
              {QStringLiteral("o"), ordre},
              {QStringLiteral("i"), inactif}});
}

// The flag, ordre and inactif are QVariant so a fixture can store NULL. Group 3 in groupes does
// this with its ordre.
void insererGroupe(TCConnexion& cnx, int code, const QString& libelle, const QVariant& estMedecin,
                   const QVariant& ordre, const QVariant& inactif) {
    executer(cnx,
             QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, est_medecin, ordre, "
                            "inactif) VALUES (:c, :l, :m, :o, :i)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("l"), libelle},
              {QStringLiteral("m"), estMedecin},
              {QStringLiteral("o"), ordre},
              {QStringLiteral("i"), inactif}});
}

// The text columns are QVariant so fixture row 4 can hold NULL in each of them. Those NULLs come
// back as the empty fields of kN4.
void insererNomenclature(TCConnexion& cnx, int code, int passerelle, const QVariant& nomenclature,
                         const QVariant& element, const QVariant& nature, const QVariant& libelle,
                         const QVariant& valeur) {
    executer(cnx,
             QStringLiteral("INSERT INTO REF_NOMENCLATURE (code_nomcl, code_passerelle, "
                            "nomenclature, code_element, nature, libelle, valeur) VALUES (:c, :p, "
                            ":n, :e, :na, :l, :v)"),
             {{QStringLiteral("c"), code},
              {QStringLiteral("p"), passerelle},
              {QStringLiteral("n"), nomenclature},
              {QStringLiteral("e"), element},
              {QStringLiteral("na"), nature},
              {QStringLiteral("l"), libelle},
              {QStringLiteral("v"), valeur}});
}

// One "code|libelle|inactif|ordre" line per item, in list order. Since ordre is the position the
// loader assigns, Infirmière loaded first reads "2|Infirmière|-1|1".
QStringList decrire(const TCReferenceItems& liste) {
    QStringList d;
    for (const auto& i : liste)
        d.append(QString::number(i->code) + QLatin1Char('|') + i->libelle + QLatin1Char('|') +
                 QString::number(i->inactif) + QLatin1Char('|') + QString::number(i->ordre));
    return d;
}

// The seven stored fields joined by '|'. A NULL column shows as an empty field, so the all-NULL
// row reads "4|5|||||".
QStringList decrire(const TCNomenclatures& liste) {
    QStringList d;
    for (int i = 0; i < liste.Count(); ++i) {
        const TCNomenclatureItem& n = *liste.Item(i);
        d.append(QStringList{QString::number(n.code_nomcl), QString::number(n.code_passerelle),
                             n.nomenclature, n.code_element, n.nature, n.libelle, n.valeur}
                     .join(QLatin1Char('|')));
    }
    return d;
}

// Returns the message of an EErreur thrown by f, or an empty string when f returns normally. Other
// exception types pass through uncaught, so an empty result proves only that no EErreur was
// thrown.
QString messageLeve(const std::function<void()>& f) {
    try {
        f();
    } catch (const EErreur& e) {
        return e.message();
    }
    return QString();
}

// Argument order is code, label, inactif, ordre. In the savers code 0 marks an item to insert and
// a negative code marks a row to delete.
std::unique_ptr<TCReferenceItem> item(int code, const QString& libelle, int inactif, int ordre) {
    return std::make_unique<TCReferenceItem>(code, libelle, inactif, ordre);
}

// The key the next insert receives: from the generator set to 100 on Firebird, max + 1 on
// MariaDB.
int cleSuivante(const TBaseTest& base, int plusGrand) {
    // Example: with rows keyed 1 to 3 stored, Firebird gives 101, because preparerGenerateur fixed
    // the generator at 100, while MariaDB gives 4. preparerGenerateur has to run before the save
    // for this to hold.
    return base.firebird() ? 101 : plusGrand + 1;
}

// Sets the generator named 'G' plus the table name, so Firebird keys start after 100. MariaDB
// needs nothing because there the next key follows the largest stored one.
void preparerGenerateur(TBaseTest& base, const QString& table) {
    if (base.firebird())
        base.connexion().GenerateurFix(QLatin1Char('G') + table, 100);
}

// Dereferenced without a check. The "professions" row of catalogue shows the entry exists.
const TTableReference& profession() {
    return *CatalogueReferences::Trouver(CatalogueReferences::Profession);
}

// A drop-down list as the pages have them (QComboBox's interface).
struct TListeFactice {
    // One entry per row of the list. An invalid QVariant stands for a row that carries no item,
    // and selectionCode uses such rows.
    QList<QVariant> donnees;
    // -1 means nothing selected, as with QComboBox.
    int courant = -1;
    int count() const { return static_cast<int>(donnees.size()); }
    // QList::value gives an invalid QVariant for an index out of range, never a crash.
    QVariant itemData(int i) const { return donnees.value(i); }
    int currentIndex() const { return courant; }
    void setCurrentIndex(int i) { courant = i; }
};
} // namespace

// Each slot whose _data adds the BasesTest rows runs once per backend. Slots without such data run
// once, either on an unopened connection or with no database at all.
class TestReferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogue_data();
    void catalogue();
    void mappings_data() { BasesTest::ajouterDonnees(); }
    void mappings();

    void chargerListe_data() { BasesTest::ajouterDonnees(); }
    void chargerListe();
    void chargerListeVide_data() { BasesTest::ajouterDonnees(); }
    void chargerListeVide();
    void chargerListeInconnue_data() { BasesTest::ajouterDonnees(); }
    void chargerListeInconnue();
    void chargementBorne_data() { BasesTest::ajouterDonnees(); }
    void chargementBorne();
    void chargerCivilites_data() { BasesTest::ajouterDonnees(); }
    void chargerCivilites();
    void civilitesAbsentes_data() { BasesTest::ajouterDonnees(); }
    void civilitesAbsentes();

    void genericSave_data() { BasesTest::ajouterDonnees(); }
    void genericSave();
    void genericSaveChangesSeuls_data() { BasesTest::ajouterDonnees(); }
    void genericSaveChangesSeuls();
    void deuxPostes_data() { BasesTest::ajouterDonnees(); }
    void deuxPostes();
    void genericSaveMauvaiseTable_data() { BasesTest::ajouterDonnees(); }
    void genericSaveMauvaiseTable();
    void civiliteSave_data() { BasesTest::ajouterDonnees(); }
    void civiliteSave();
    void echecAnnuleLUnite_data() { BasesTest::ajouterDonnees(); }
    void echecAnnuleLUnite();
    void annuleeParLAppelant_data() { BasesTest::ajouterDonnees(); }
    void annuleeParLAppelant();

    void typesTelephone_data() { BasesTest::ajouterDonnees(); }
    void typesTelephone();
    // Has no _data: it needs no backend because it uses a connection that was never opened.
    void typeTelephoneParCodeEnErreur();

    void groupes_data() { BasesTest::ajouterDonnees(); }
    void groupes();
    void groupesSauver_data() { BasesTest::ajouterDonnees(); }
    void groupesSauver();
    void groupesTableVide_data() { BasesTest::ajouterDonnees(); }
    void groupesTableVide();
    void groupesTableAbsente_data() { BasesTest::ajouterDonnees(); }
    void groupesTableAbsente();

    void nomenclaturesCharger_data() { BasesTest::ajouterDonnees(); }
    void nomenclaturesCharger();
    void nomenclaturesPasserelle_data() { BasesTest::ajouterDonnees(); }
    void nomenclaturesPasserelle();
    void nomenclaturesSauver_data() { BasesTest::ajouterDonnees(); }
    void nomenclaturesSauver();
    void nomenclaturesAnnulees_data() { BasesTest::ajouterDonnees(); }
    void nomenclaturesAnnulees();
    // Also runs once on an unopened connection.
    void nomenclaturesErreurs();

    void selectionCode();
    void lireInactif_data();
    void lireInactif();
    void globales();
};

// --- Catalogue and mappings -------------------------------------------------------------------

void TestReferences::catalogue_data() {
    // Name as given, then the table, key column and label column expected back. An empty table
    // column means the name is not in the catalogue.
    QTest::addColumn<QString>("donne");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("libelle");
    // The lookup ignores case: lower-case and mixed-case names both find the upper-case table.
    QTest::newRow("fonctions en minuscules") << "ref_cor_fonction"
                                             << "REF_COR_FONCTION"
                                             << "code_cor_fonction"
                                             << "lib_cor_fonction";
    QTest::newRow("professions") << "ref_profession"
                                 << "REF_PROFESSION"
                                 << "code_profession"
                                 << "lib_profession";
    QTest::newRow("contrats") << "Ref_Type_Contrat"
                              << "REF_TYPE_CONTRAT"
                              << "code_type_contrat"
                              << "lib_type_contrat";
    QTest::newRow("GED") << "GED_CATEGORIE"
                         << "GED_CATEGORIE"
                         << "code_categorie"
                         << "lib_categorie";
    // Some tables name their label column plain "libelle", so the helpers always take the column
    // names from the entry.
    QTest::newRow("collatéraux") << "REF_TYPE_COLLATERAUX"
                                 << "REF_TYPE_COLLATERAUX"
                                 << "code_type_collateraux"
                                 << "libelle";
    QTest::newRow("statuts") << "REF_STATUTDOS"
                             << "REF_STATUTDOS"
                             << "code_statut"
                             << "lib_statut";
    QTest::newRow("modes de règlement") << "RCT_MODE_REGLEMENT"
                                        << "RCT_MODE_REGLEMENT"
                                        << "code_mode_reglement"
                                        << "libelle";
    QTest::newRow("téléphones") << "REF_TYPE_TELEPHONE"
                                << "REF_TYPE_TELEPHONE"
                                << "code_type_telephone"
                                << "lib_type_telephone";
    // A real table outside the catalogue. The columns stay empty because Verifier must reject the
    // name before it looks at them.
    QTest::newRow("inconnue") << "PATIENT"
                              << ""
                              << ""
                              << "";
}

void TestReferences::catalogue() {
    QFETCH(QString, donne);
    QFETCH(QString, table);
    QFETCH(QString, cle);
    QFETCH(QString, libelle);
    // Trouver returns null for unknown names, whereas Verifier throws an EErreur.
    const TTableReference* t = CatalogueReferences::Trouver(donne);
    if (table.isEmpty()) {
        QVERIFY(!t);
        QCOMPARE(
            messageLeve([&] { CatalogueReferences::Verifier(donne, cle, libelle); }),
            QStringLiteral("La table « PATIENT » ne fait pas partie des tables de référence."));
        return;
    }
    QVERIFY(t);
    QCOMPARE(t->table, table);
    QCOMPARE(t->cle, cle);
    QCOMPARE(t->libelle, libelle);
    // Column names match without regard to case: the key column in upper case still returns the
    // very same catalogue entry, compared by address.
    QCOMPARE(&CatalogueReferences::Verifier(donne, cle.toUpper(), libelle), t);
    // Swapped key and label columns are refused. The message lists the columns in the order the
    // caller gave them, then the expected table.
    QCOMPARE(messageLeve([&] { CatalogueReferences::Verifier(donne, libelle, cle); }),
             QStringLiteral("Les colonnes « ") + libelle + QStringLiteral(" » et « ") + cle +
                 QStringLiteral(" » ne sont pas celles de la table de référence « ") + table +
                 QStringLiteral(" »."));
}

// Columns in their declared order, with their kinds and the defaults of a new record.
void TestReferences::mappings() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // Prints the table name, then name:kind:default for each field in declared order. A NULL
    // default is printed as "NULL" to tell it from an empty string, which prints nothing after the
    // colon.
    const auto decrireMapping = [](const TCTable& t) -> QString {
        QStringList d;
        for (const auto& c : t.Champs())
            d.append(c->Nom + QLatin1Char(':') + QString::number(static_cast<int>(c->Genre)) +
                     QLatin1Char(':') +
                     (c->Defaut.isNull() ? QStringLiteral("NULL") : c->Defaut.toString()));
        return t.NomTable() + QLatin1Char(' ') + d.join(QLatin1Char(' '));
    };
    // The civility mapping gives new records key 0, ordre 32767, inactif 0 and type_civilite 1.
    QCOMPARE(decrireMapping(TCTRef_Civilite(cnx)),
             QStringLiteral("REF_CIVILITE code_civilite:0:0 lib_civilite:2: code_sexe:1:0 "
                            "type_civilite:1:1 ordre:1:32767 inactif:1:0"));
    // Built from lower-case names, yet it reports the upper-case table name and the same defaults
    // as the civility mapping for ordre and inactif.
    QCOMPARE(decrireMapping(TCTRef_Generic(cnx, QStringLiteral("ref_type_telephone"),
                                           QStringLiteral("code_type_telephone"),
                                           QStringLiteral("lib_type_telephone"))),
             QStringLiteral("REF_TYPE_TELEPHONE code_type_telephone:0:0 lib_type_telephone:2: "
                            "ordre:1:32767 inactif:1:0"));
    QCOMPARE(decrireMapping(TCTRef_Ville(cnx)),
             QStringLiteral("REF_VILLE code_ville:0:0 code_postal:2: ville:2:"));
    QCOMPARE(decrireMapping(TCTRef_Nomenclature(cnx)),
             QStringLiteral("REF_NOMENCLATURE code_nomcl:0:0 code_passerelle:1:0 nomenclature:2: "
                            "code_element:2: nature:2: libelle:5: valeur:5:"));
    TCReferences refs(cnx);
    // Unlike a TCTRef_Generic built directly, a mapping from CreerTableGenerique carries no
    // defaults: every column prints NULL.
    QCOMPARE(decrireMapping(*refs.CreerTableGenerique(QStringLiteral("ref_profession"),
                                                      QStringLiteral("code_profession"),
                                                      QStringLiteral("lib_profession"))),
             QStringLiteral("REF_PROFESSION code_profession:0:NULL lib_profession:2:NULL "
                            "ordre:1:NULL inactif:1:NULL"));
    // Only the table prefix is checked here, since the full civility layout is checked above.
    QCOMPARE(decrireMapping(*refs.CreerTableCivilite()).left(13), QStringLiteral("REF_CIVILITE "));
    // CreerTableGenerique goes through the catalogue check and throws the same text as Verifier.
    QCOMPARE(messageLeve([&] {
                 refs.CreerTableGenerique(QStringLiteral("PATIENT"), QStringLiteral("code_patient"),
                                          QStringLiteral("nom"));
             }),
             QStringLiteral("La table « PATIENT » ne fait pas partie des tables de référence."));
}

// --- Loaders ----------------------------------------------------------------------------------

// Every generic table of the catalogue: order by ordre then label, inactif read as -1, 0, 1 and
// anything else (NULL included) as 0, the position standing for ordre; a loaded list is not
// queried again.
void TestReferences::chargerListe() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    TCReferences refs(cnx);
    // One TCReferences serves all eight tables. Each table gets its own etat, so the loaded state
    // belongs to the caller's variable and not to the object.
    for (const QString& table :
         {CatalogueReferences::CategorieGed, CatalogueReferences::TypeCollateraux,
          CatalogueReferences::CorFonction, CatalogueReferences::Profession,
          CatalogueReferences::TypeContrat, CatalogueReferences::StatutDossier,
          CatalogueReferences::ModeReglement, CatalogueReferences::TypeTelephone}) {
        const TTableReference& t = *CatalogueReferences::Trouver(table);
        // Trace of the expected order. The three rows with ordre 1 sort by label: Infirmière,
        // Kiné, Nulle. Médecin (ordre 2) and Autre (ordre 3) follow. Inactif 5 and NULL both read
        // as 0.
        insererGenerique(cnx, 1, QStringLiteral("Médecin"), 2, 0, t);
        insererGenerique(cnx, 2, QStringLiteral("Infirmière"), 1, -1, t);
        insererGenerique(cnx, 3, QStringLiteral("Kiné d'hôpital"), 1, 5, t);
        insererGenerique(cnx, 4, QStringLiteral("Autre"), 3, 1, t);
        insererGenerique(cnx, 5, QStringLiteral("Nulle"), 1, QVariant(), t);

        // etat starts NonCharge. After a load it holds the number of items, 5 here.
        int etat = TCReferences::NonCharge;
        TCReferenceItems liste;
        // The table name is given in lower case and is still accepted. The call returns the number
        // of items loaded.
        QCOMPARE(refs.ChargerListe(etat, table.toLower(), liste, t.libelle, t.cle), 5);
        QCOMPARE(etat, 5);
        QCOMPARE(decrire(liste),
                 (QStringList{QStringLiteral("2|Infirmière|-1|1"),
                              QStringLiteral("3|Kiné d'hôpital|0|2"), QStringLiteral("5|Nulle|0|3"),
                              QStringLiteral("1|Médecin|0|4"), QStringLiteral("4|Autre|1|5")}));
        // Row 6 is added after the load. Because etat now holds 5, the next call returns 5 without
        // reading the table, and the list keeps 5 items.
        insererGenerique(cnx, 6, QStringLiteral("Ajoutée"), 0, 0, t);
        QCOMPARE(refs.ChargerListe(etat, table, liste, t.libelle, t.cle), 5);
        QCOMPARE(liste.size(), size_t(5));
    }
    // A normal load shows no error and asks nothing.
    QVERIFY(messages.erreurs.isEmpty());
    QVERIFY(messages.messages.isEmpty());
}

// An empty table gives an empty list and stays not loaded: the next access queries again.
void TestReferences::chargerListeVide() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TCReferences refs(cnx);
    const TTableReference& t = profession();
    int etat = TCReferences::NonCharge;
    TCReferenceItems liste;
    // An empty table returns -1, leaves etat at NonCharge and leaves the list empty.
    QCOMPARE(refs.ChargerListe(etat, t.table, liste, t.libelle, t.cle), -1);
    QCOMPARE(etat, TCReferences::NonCharge);
    QVERIFY(liste.empty());
    insererGenerique(cnx, 7, QStringLiteral("Pharmacien"), 1, 0, t);
    // Retried after an insert, the same etat triggers a real query. The stored ordre 1 becomes
    // position 1.
    QCOMPARE(refs.ChargerListe(etat, t.table, liste, t.libelle, t.cle), 1);
    QCOMPARE(decrire(liste), QStringList{QStringLiteral("7|Pharmacien|0|1")});

    // With etat TableAbsente the call returns 0 and leaves the list as it was, with its one item.
    int absente = TCReferences::TableAbsente;
    QCOMPARE(refs.ChargerListe(absente, t.table, liste, t.libelle, t.cle), 0);
    QCOMPARE(liste.size(), size_t(1));
}

// Names outside the catalogue never reach the server.
void TestReferences::chargerListeInconnue() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCReferences refs(base->connexion());
    int etat = TCReferences::NonCharge;
    TCReferenceItems liste;
    QCOMPARE(messageLeve([&] {
                 // The whole text, second statement included, fails the catalogue lookup. An
                 // EErreur is thrown before any statement is sent.
                 refs.ChargerListe(etat, QStringLiteral("REF_PROFESSION; DROP TABLE GLB_GROUPE"),
                                   liste, QStringLiteral("lib_profession"),
                                   QStringLiteral("code_profession"));
             }),
             QStringLiteral("La table « REF_PROFESSION; DROP TABLE GLB_GROUPE » ne fait pas partie "
                            "des tables de référence."));
    // An extra expression in the label column fails the column check. Only the first 16 characters
    // are compared because the rest of the message repeats the columns as given.
    QCOMPARE(messageLeve([&] {
                 refs.ChargerListe(etat, QStringLiteral("REF_PROFESSION"), liste,
                                   QStringLiteral("lib_profession, (SELECT 1)"),
                                   QStringLiteral("code_profession"));
             }).left(16),
             QStringLiteral("Les colonnes « c"));
    // A refused call leaves etat untouched.
    QCOMPARE(etat, TCReferences::NonCharge);
    // GLB_GROUPE still exists, so nothing of the rejected text was executed.
    QVERIFY(base->connexion().TableExist(QStringLiteral("GLB_GROUPE")));
}

// The loaders send as many statements for 300 rows as for 3. The server counts the statements
// of the session (MariaDB's "Questions").
void TestReferences::chargementBorne() {
    TAVADMIN_BASE_TEST(base);
    // The statement counter is read from MariaDB's session status, so Firebird skips this test.
    if (base->firebird())
        QSKIP("Compteur de requêtes de session disponible sur MariaDB seulement");
    TCConnexion& cnx = base->connexion();
    // LignesRequete joins columns with '|', so the counter is the second field of the first row.
    const auto questions = [&] {
        return LignesRequete(cnx, QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"))
            .value(0)
            .section(QLatin1Char('|'), 1)
            .toInt();
    };
    // Inserts the keys debut to fin - 1 into the profession, group and gateway-3 nomenclature
    // tables inside one transaction, so the fixture commits once.
    const auto remplir = [&](int debut, int fin) {
        const int ticket = cnx.StartTransaction(QStringLiteral("test"));
        for (int i = debut; i < fin; ++i) {
            insererGenerique(cnx, i, QStringLiteral("Profession ") + QString::number(i), i, 0,
                             profession());
            insererGroupe(cnx, i, QStringLiteral("Groupe ") + QString::number(i), 0, i, 0);
            insererNomenclature(cnx, i, 3, QStringLiteral("N"), QString(), QString(),
                                QString::number(i), QString());
        }
        cnx.Commit(ticket);
    };
    // Fresh caches each time, so nothing comes from an earlier load. Only statements sent between
    // the two counter reads are counted. The second NbGroupes call runs after the second read,
    // when the groups are already loaded.
    const auto requetesDuChargement = [&] {
        TCReferences refs(cnx);
        TCNomenclatures nomenclatures(cnx);
        int etat = TCReferences::NonCharge;
        TCReferenceItems liste;
        const int avant = questions();
        refs.ChargerListe(etat, profession().table, liste, profession().libelle, profession().cle);
        refs.NbGroupes();
        nomenclatures.ChargerPasserelle(3);
        const int nombre = questions() - avant;
        return QStringLiteral("%1 éléments, %2 groupes, %3 codes : %4 requêtes")
            .arg(liste.size())
            .arg(refs.NbGroupes())
            .arg(nomenclatures.Count())
            .arg(nombre);
    };
    // First 3 rows (keys 1 to 3), then 297 more (keys 4 to 300), for 300 of each.
    remplir(1, 4);
    const QString petit = requetesDuChargement();
    remplir(4, 301);
    const QString grand = requetesDuChargement();
    QCOMPARE(grand.section(QLatin1Char(':'), 0, 0),
             QStringLiteral("300 éléments, 300 groupes, 300 codes "));
    // The same statement count for 3 and 300 rows shows the loaders issue no statement per row.
    QCOMPARE(grand.section(QLatin1Char(':'), 1), petit.section(QLatin1Char(':'), 1));
    // Takes the number before "requêtes". For example " 5 requêtes" becomes "5 requêtes", then
    // "5". The 3 to 12 range is a loose bound on that count.
    const int nombre =
        petit.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(nombre >= 3 && nombre <= 12, qPrintable(petit));
}

void TestReferences::chargerCivilites() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // Inserts one REF_CIVILITE row. type and inactif are QVariant so NULL can be stored.
    const auto civilite = [&](int code, const QString& lib, int sexe, const QVariant& type,
                              int ordre, const QVariant& inactif) {
        executer(cnx,
                 QStringLiteral("INSERT INTO REF_CIVILITE (code_civilite, lib_civilite, code_sexe, "
                                "type_civilite, ordre, inactif) VALUES (:c, :l, :s, :t, :o, :i)"),
                 {{QStringLiteral("c"), code},
                  {QStringLiteral("l"), lib},
                  {QStringLiteral("s"), sexe},
                  {QStringLiteral("t"), type},
                  {QStringLiteral("o"), ordre},
                  {QStringLiteral("i"), inactif}});
    };
    // Trace: ordre 1 sorts Madame before Monsieur, and ordre 2 sorts Docteur before Maître.
    // Inactif -1 and 1 are kept while 2 reads as 0. Docteur's NULL type reads as 0.
    civilite(1, QStringLiteral("Monsieur"), 1, 3, 1, 0);
    civilite(2, QStringLiteral("Madame"), 2, 3, 1, -1);
    civilite(3, QStringLiteral("Maître"), 0, 2, 2, 2);
    civilite(4, QStringLiteral("Docteur"), 0, QVariant(), 2, 1);

    TCReferences refs(cnx);
    int etat = TCReferences::NonCharge;
    TCReferenceItems liste;
    // Returns 4 and leaves 4 in etat, as the generic loader does.
    QCOMPARE(refs.ChargerCivilites(etat, liste), 4);
    QCOMPARE(etat, 4);
    QCOMPARE(decrire(liste),
             (QStringList{QStringLiteral("2|Madame|-1|1"), QStringLiteral("1|Monsieur|0|2"),
                          QStringLiteral("4|Docteur|1|3"), QStringLiteral("3|Maître|0|4")}));
    QStringList sexesTypes;
    for (const auto& i : liste) {
        // The civility loader fills the list with TCReferenceCivilite items. The cast fails for
        // any other item type, and QVERIFY then stops the test.
        const auto* c = dynamic_cast<const TCReferenceCivilite*>(i.get());
        QVERIFY(c);
        sexesTypes.append(QString::number(c->code_sexe) + QLatin1Char('/') +
                          QString::number(c->type_civilite));
    }
    QCOMPARE(sexesTypes, (QStringList{QStringLiteral("2/3"), QStringLiteral("1/3"),
                                      QStringLiteral("0/0"), QStringLiteral("0/2")}));
}

// A database without REF_CIVILITE: an empty list, no message, and no further question.
void TestReferences::civilitesAbsentes() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    // Removes the table to check the loader's missing-table path.
    executer(cnx, QStringLiteral("DROP TABLE REF_CIVILITE"));
    QVERIFY(!cnx.TableExist(QStringLiteral("REF_CIVILITE")));
    TCReferences refs(cnx);
    int etat = TCReferences::NonCharge;
    TCReferenceItems liste;
    // A missing table is not an error: 0 is returned and etat becomes TableAbsente.
    QCOMPARE(refs.ChargerCivilites(etat, liste), 0);
    QCOMPARE(etat, TCReferences::TableAbsente);
    // The second call sees TableAbsente and returns 0 at once.
    QCOMPARE(refs.ChargerCivilites(etat, liste), 0);
    QVERIFY(liste.empty());
    QVERIFY(messages.erreurs.isEmpty());
    QVERIFY(messages.messages.isEmpty());
}

// --- Savers -----------------------------------------------------------------------------------

// A new item is inserted and takes its key; a stored one has its label, ordre and inactif
// updated; a negative one has its row deleted. Labels are cut to 50 characters.
void TestReferences::genericSave() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    const TTableReference& t = profession();
    // Three stored rows. Row 3 is deleted below, so the largest key before the inserts is 3.
    insererGenerique(cnx, 1, QStringLiteral("Médecin"), 1, 0, t);
    insererGenerique(cnx, 2, QStringLiteral("Infirmière"), 2, 0, t);
    insererGenerique(cnx, 3, QStringLiteral("Ancienne"), 3, 0, t);
    // Must precede the save so cleSuivante predicts the keys on Firebird.
    preparerGenerateur(*base, t.table);

    TCReferences refs(cnx);
    TCReferenceItems liste;
    // A new item with a 60-character label. Its stored label is cut to 50 characters.
    liste.push_back(item(0, kLibelle60, 0, 1));
    // Code 2 is stored, so this row gets the new label and inactif -1.
    liste.push_back(item(2, QStringLiteral("Sage-femme d'État"), -1, 2));
    // The negative code deletes row 3. The item stays in the list and keeps code -3.
    liste.push_back(item(-3, QStringLiteral("Ancienne"), 0, 3));
    liste.push_back(item(0, QStringLiteral("Kiné"), 1, 4));
    // The mapping is built from a lower-case name, and GenericSave is given the same lower-case
    // name.
    auto mapping = refs.CreerTableGenerique(QStringLiteral("ref_profession"), t.cle, t.libelle);
    // With true as the third argument the save brackets itself in its own unit. The next check
    // shows no transaction is left open after it.
    QVERIFY(refs.GenericSave(liste, QStringLiteral("ref_profession"), true, *mapping, t.libelle,
                             t.cle));
    QVERIFY(!cnx.DansTransaction());

    // Trace: the largest stored key is 3, so the first new item gets 101 on Firebird or 4 on
    // MariaDB, and the second new item the key after. Inserts follow list order.
    const int premiere = cleSuivante(*base, 3);
    QCOMPARE(liste[0]->code, premiere);
    QCOMPARE(liste[3]->code, premiere + 1);
    QCOMPARE(liste[2]->code, -3);
    // Row 3 is gone, row 2 carries the changes, and the two new rows keep their ordre and inactif.
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_profession, lib_profession, ordre, inactif "
                                          "FROM REF_PROFESSION ORDER BY code_profession")),
        (QStringList{QStringLiteral("1|Médecin|1|0"), QStringLiteral("2|Sage-femme d'État|2|-1"),
                     QString::number(premiere) + QLatin1Char('|') + kLibelle60.left(50) +
                         QStringLiteral("|1|0"),
                     QString::number(premiere + 1) + QStringLiteral("|Kiné|4|1")}));
    QVERIFY(messages.erreurs.isEmpty());

    // Saved again: the items now stored are updated, nothing is inserted twice.
    liste.erase(liste.begin() + 2);
    liste[0]->libelle = QStringLiteral("Dentiste");
    // Passed false with no caller unit open. Items that already have a key are updated, so the
    // count stays 4.
    QVERIFY(refs.GenericSave(liste, t.table, false, *mapping, t.libelle, t.cle));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT count(*) FROM REF_PROFESSION")),
             QStringList{QStringLiteral("4")});
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT lib_profession FROM REF_PROFESSION WHERE "
                                               "code_profession = ") +
                                    QString::number(premiere)),
             QStringList{QStringLiteral("Dentiste")});
}

// Only the items that differ from their rows are written: a row changed meanwhile by another
// station keeps its text when its item did not change here.
void TestReferences::genericSaveChangesSeuls() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    const TTableReference& t = profession();
    // C is stored with ordre 32767, so its loaded position 3 differs from its row.
    insererGenerique(cnx, 1, QStringLiteral("A"), 1, 0, t);
    insererGenerique(cnx, 2, QStringLiteral("B"), 2, 0, t);
    insererGenerique(cnx, 3, QStringLiteral("C"), 32767, 0, t);
    TCReferences refs(cnx);
    TCReferenceItems liste;
    int etat = TCReferences::NonCharge;
    // The load renumbers ordre 1, 2, 3 by position. Items that match their row report Modifie
    // false.
    QCOMPARE(refs.ChargerListe(etat, t.table, liste, t.libelle, t.cle), 3);
    QVERIFY(!liste[0]->Modifie());
    QVERIFY(!liste[1]->Modifie());
    // Its place in the list is not its stored order: it is written to renumber it.
    QVERIFY(liste[2]->Modifie());
    // Stands for another station's change. Item 0 was not touched here, so it is not written and
    // the row keeps "A ailleurs".
    executer(cnx, QStringLiteral("UPDATE REF_PROFESSION SET lib_profession = 'A ailleurs' WHERE "
                                 "code_profession = 1"));
    // Changing the label makes the item differ from its row.
    liste[1]->libelle = QStringLiteral("B2");
    QVERIFY(liste[1]->Modifie());
    auto mapping = refs.CreerTableGenerique(t.table, t.cle, t.libelle);
    QVERIFY(refs.GenericSave(liste, t.table, true, *mapping, t.libelle, t.cle));
    const QString select = QStringLiteral("SELECT code_profession, lib_profession, ordre FROM "
                                          "REF_PROFESSION ORDER BY code_profession");
    // Trace: row 1 keeps the other station's text, row 2 takes B2, and row 3 is renumbered from
    // 32767 to 3.
    QCOMPARE(LignesRequete(cnx, select),
             (QStringList{QStringLiteral("1|A ailleurs|1"), QStringLiteral("2|B2|2"),
                          QStringLiteral("3|C|3")}));
    // After a save that commits, the written items match their rows again.
    QVERIFY(!liste[1]->Modifie());
    QVERIFY(!liste[2]->Modifie());

    // Written in a unit that rolls back: the item differs from its row again.
    liste[1]->libelle = QStringLiteral("B3");
    // A caller's unit. The save inside it succeeds, but the rollback undoes both the row and the
    // save's record of what it wrote.
    const int ticket = cnx.StartTransaction(QStringLiteral("appelant"));
    QVERIFY(refs.GenericSave(liste, t.table, true, *mapping, t.libelle, t.cle));
    cnx.Rollback(ticket);
    QVERIFY(liste[1]->Modifie());
    // Because item 1 again reports Modifie, this save writes B3.
    QVERIFY(refs.GenericSave(liste, t.table, true, *mapping, t.libelle, t.cle));
    QCOMPARE(LignesRequete(cnx, select),
             (QStringList{QStringLiteral("1|A ailleurs|1"), QStringLiteral("2|B3|2"),
                          QStringLiteral("3|C|3")}));
    QVERIFY(messages.erreurs.isEmpty());
}

// Two stations with the same list. The items each adds at the end go after every stored one,
// those of the other station included. An item the other station changed since the list was
// read is not overwritten: one message names it, nothing of the save is written, and the list is
// to be read again.
void TestReferences::deuxPostes() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    // A second connection, so the two caches below act as two stations.
    auto autre = base->autreConnexion();
    QVERIFY(autre);
    const TTableReference& t = profession();
    preparerGenerateur(*base, t.table);
    insererGenerique(cnx, 1, QStringLiteral("Infirmier"), 1, 0, t);
    insererGenerique(cnx, 2, QStringLiteral("Kiné"), 2, 0, t);
    TCReferences ici(cnx), ailleurs(*autre);
    TCReferenceItems listeIci, listeAilleurs;
    int etatIci = TCReferences::NonCharge, etatAilleurs = TCReferences::NonCharge;
    // Both stations read the same two items before either one saves.
    QCOMPARE(ici.ChargerListe(etatIci, t.table, listeIci, t.libelle, t.cle), 2);
    QCOMPARE(ailleurs.ChargerListe(etatAilleurs, t.table, listeAilleurs, t.libelle, t.cle), 2);
    auto mappingIci = ici.CreerTableGenerique(t.table, t.cle, t.libelle);
    auto mappingAilleurs = ailleurs.CreerTableGenerique(t.table, t.cle, t.libelle);

    // The other station appends Sage-femme with ordre 3 and saves first.
    listeAilleurs.push_back(item(0, QStringLiteral("Sage-femme"), 0, 3));
    QVERIFY(ailleurs.GenericSave(listeAilleurs, t.table, true, *mappingAilleurs, t.libelle, t.cle));
    // This station also appends at ordre 3 and 4. After the save they are stored at 4 and 5,
    // behind Sage-femme, because the other station's row was already there.
    listeIci.push_back(item(0, QStringLiteral("Podologue"), 0, 3));
    listeIci.push_back(item(0, QStringLiteral("Orthoptiste"), 0, 4));
    QVERIFY(ici.GenericSave(listeIci, t.table, true, *mappingIci, t.libelle, t.cle));
    const QString select = QStringLiteral("SELECT lib_profession, ordre, inactif FROM "
                                          "REF_PROFESSION ORDER BY ordre, code_profession");
    QCOMPARE(LignesRequete(cnx, select),
             (QStringList{QStringLiteral("Infirmier|1|0"), QStringLiteral("Kiné|2|0"),
                          QStringLiteral("Sage-femme|3|0"), QStringLiteral("Podologue|4|0"),
                          QStringLiteral("Orthoptiste|5|0")}));
    QVERIFY(messages.erreurs.isEmpty());

    // The other station deactivates an item; this one renames it: both stay.
    listeAilleurs[1]->inactif = -1;
    QVERIFY(ailleurs.GenericSave(listeAilleurs, t.table, true, *mappingAilleurs, t.libelle, t.cle));
    listeIci[1]->libelle = QStringLiteral("Kinésithérapeute");
    QVERIFY(ici.GenericSave(listeIci, t.table, true, *mappingIci, t.libelle, t.cle));
    QVERIFY(!ici.ModifieAilleurs());

    // Both rename the same item.
    listeAilleurs[0]->libelle = QStringLiteral("Infirmière");
    QVERIFY(ailleurs.GenericSave(listeAilleurs, t.table, true, *mappingAilleurs, t.libelle, t.cle));
    const QStringList avant = LignesRequete(cnx, select);
    // This station renames the same item and also deactivates Sage-femme, which is a change with
    // no conflict.
    listeIci[0]->libelle = QStringLiteral("IDE");
    listeIci[2]->inactif = -1;
    // The save returns false and sets ModifieAilleurs. The error names the item by the label this
    // station loaded, "Infirmier".
    QVERIFY(!ici.GenericSave(listeIci, t.table, true, *mappingIci, t.libelle, t.cle));
    QVERIFY(ici.ModifieAilleurs());
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(messages.erreurs.size(), 1);
    QCOMPARE(messages.erreurs[0].texte,
             TexteErreurApp(nullptr,
                            kErreurSauvegarde +
                                QStringLiteral("L'élément « Infirmier » de la table "
                                               "REF_PROFESSION a été modifié ou supprimé sur un "
                                               "autre poste depuis le chargement de la liste : la "
                                               "liste a été rechargée. Refaites vos "
                                               "modifications."),
                            QStringLiteral("TCReferences.GenericSave")));
    // The other station's label stands, and Sage-femme is still active (inactif 0), so nothing of
    // the failed save was written.
    QCOMPARE(LignesRequete(cnx, select),
             (QStringList{QStringLiteral("Infirmière|1|0"), QStringLiteral("Kinésithérapeute|2|-1"),
                          QStringLiteral("Sage-femme|3|0"), QStringLiteral("Podologue|4|0"),
                          QStringLiteral("Orthoptiste|5|0")}));
    // The rows equal those read just before the failed save.
    QCOMPARE(LignesRequete(cnx, select), avant);
}

void TestReferences::genericSaveMauvaiseTable() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    TCReferences refs(cnx);
    TCReferenceItems liste;
    liste.push_back(item(0, QStringLiteral("X"), 0, 1));
    const TTableReference& t = profession();
    auto mapping = refs.CreerTableGenerique(t.table, t.cle, t.libelle);

    // A table outside the catalogue makes GenericSave return false and report an error. It does
    // not throw.
    QVERIFY(!refs.GenericSave(liste, QStringLiteral("PATIENT"), true, *mapping, t.libelle, t.cle));
    // The table and columns are valid, but the mapping belongs to REF_PROFESSION, so the mismatch
    // is refused.
    QVERIFY(!refs.GenericSave(liste, CatalogueReferences::CorFonction, true, *mapping,
                              QStringLiteral("lib_cor_fonction"),
                              QStringLiteral("code_cor_fonction")));
    // Each refused call reports exactly one error.
    QCOMPARE(messages.erreurs.size(), 2);
    QCOMPARE(messages.erreurs[0].texte,
             TexteErreurApp(nullptr,
                            kErreurSauvegarde + QStringLiteral("La table « PATIENT » ne fait pas "
                                                               "partie des tables de référence."),
                            QStringLiteral("TCReferences.GenericSave")));
    QCOMPARE(messages.erreurs[0].emplacement, QStringLiteral("TCReferences.GenericSave"));
    QCOMPARE(messages.erreurs[1].texte,
             TexteErreurApp(nullptr,
                            kErreurSauvegarde +
                                QStringLiteral("La table « REF_PROFESSION » ne correspond pas à la "
                                               "table de référence « REF_COR_FONCTION »."),
                            QStringLiteral("TCReferences.GenericSave")));
    // The new item keeps code 0 and no row was inserted.
    QCOMPARE(liste[0]->code, 0);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT count(*) FROM REF_PROFESSION")),
             QStringList{QStringLiteral("0")});
}

void TestReferences::civiliteSave() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    // Stored civility 5, updated below.
    executer(cnx,
             QStringLiteral("INSERT INTO REF_CIVILITE (code_civilite, lib_civilite, code_sexe, "
                            "type_civilite, ordre, inactif) VALUES (5, 'Mlle', 2, 1, 9, 0)"));
    preparerGenerateur(*base, CatalogueReferences::Civilite);

    TCReferences refs(cnx);
    TCReferenceItems liste;
    // A new civility with code 0, label, inactif 0 and ordre 1. Sex and type are set after
    // construction.
    auto nouvelle =
        std::make_unique<TCReferenceCivilite>(0, QStringLiteral("Maître d'œuvre"), 0, 1);
    nouvelle->code_sexe = 0;
    nouvelle->type_civilite = 3;
    // Code 5 is stored, so its label, inactif -1, ordre 2, sex 2 and type 2 replace the stored
    // values.
    auto stockee = std::make_unique<TCReferenceCivilite>(5, QStringLiteral("Mademoiselle"), -1, 2);
    stockee->code_sexe = 2;
    stockee->type_civilite = 2;
    liste.push_back(std::move(nouvelle));
    liste.push_back(std::move(stockee));
    auto mapping = refs.CreerTableCivilite();
    // The true argument means the save runs in its own unit.
    QVERIFY(refs.CiviliteSave(liste, *mapping, true));

    // Trace: the largest key is 5, so the new civility gets 101 on Firebird or 6 on MariaDB.
    const int cle = cleSuivante(*base, 5);
    QCOMPARE(liste[0]->code, cle);
    QCOMPARE(LignesRequete(
                 cnx, QStringLiteral("SELECT code_civilite, lib_civilite, code_sexe, "
                                     "type_civilite, ordre, inactif FROM REF_CIVILITE ORDER BY "
                                     "code_civilite")),
             (QStringList{QStringLiteral("5|Mademoiselle|2|2|2|-1"),
                          QString::number(cle) + QStringLiteral("|Maître d'œuvre|0|3|1|0")}));
    QVERIFY(messages.erreurs.isEmpty());
}

// A save that fails in its own unit leaves no row, and the items inserted before the failure get
// their code 0 back: a second apply writes them again.
void TestReferences::echecAnnuleLUnite() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    const TTableReference& t = profession();
    preparerGenerateur(*base, t.table);
    TCReferences refs(cnx);
    TCReferenceItems liste;
    liste.push_back(item(0, QStringLiteral("Podologue"), 0, 1));
    // No row has key 42, so the delete changes 0 rows and the save fails with kEffacement.
    liste.push_back(item(-42, QStringLiteral("Jamais stockée"), 0, 2));
    auto mapping = refs.CreerTableGenerique(t.table, t.cle, t.libelle);

    // Podologue's insert comes before the failing delete. The unit's rollback removes its row and
    // puts its code back to 0.
    QVERIFY(!refs.GenericSave(liste, t.table, true, *mapping, t.libelle, t.cle));
    QVERIFY(!cnx.DansTransaction());
    QCOMPARE(liste[0]->code, 0);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT count(*) FROM REF_PROFESSION")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(messages.erreurs.size(), 1);
    // The error reports GenericSave as its location.
    QCOMPARE(messages.erreurs[0].emplacement, QStringLiteral("TCReferences.GenericSave"));
    QCOMPARE(messages.erreurs[0].texte, TexteErreurApp(nullptr, kErreurSauvegarde + kEffacement,
                                                       QStringLiteral("TCReferences.GenericSave")));

    // Without its own bracket inside the caller's unit: the failure makes the caller's unit
    // roll back.
    messages.vider();
    // The caller opens a unit and the save runs inside it without its own unit, since false is
    // passed.
    const int ticket = cnx.StartTransaction(QStringLiteral("test"));
    QVERIFY(!refs.GenericSave(liste, t.table, false, *mapping, t.libelle, t.cle));
    // The inner failure marked the caller's unit. Commit throws kAnnulee and nothing is written.
    QCOMPARE(messageLeve([&] { cnx.Commit(ticket); }), kAnnulee);
    QCOMPARE(liste[0]->code, 0);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT count(*) FROM REF_PROFESSION")),
             QStringList{QStringLiteral("0")});

    // Once the faulty item is gone, the same list saves.
    liste.pop_back();
    QVERIFY(refs.GenericSave(liste, t.table, true, *mapping, t.libelle, t.cle));
    QVERIFY(liste[0]->code > 0);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT lib_profession FROM REF_PROFESSION")),
             QStringList{QStringLiteral("Podologue")});
}

// A save that succeeds in a unit that the caller then rolls back.
void TestReferences::annuleeParLAppelant() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    preparerGenerateur(*base, CatalogueReferences::Civilite);
    TCReferences refs(cnx);
    TCReferenceItems liste;
    liste.push_back(std::make_unique<TCReferenceCivilite>(0, QStringLiteral("Abbé"), 0, 1));
    TCReferenceItems ephemere;
    // A second list saved in the same caller's unit. It is freed before the rollback.
    ephemere.push_back(std::make_unique<TCReferenceCivilite>(0, QStringLiteral("Père"), 0, 1));
    auto mapping = refs.CreerTableCivilite();

    const int ticket = cnx.StartTransaction(QStringLiteral("test"));
    // Saved with its own unit (true) while the caller's unit is open.
    QVERIFY(refs.CiviliteSave(liste, *mapping, true));
    // Saved without its own unit (false), inside the caller's unit.
    QVERIFY(refs.CiviliteSave(ephemere, *mapping, false));
    QVERIFY(liste[0]->code > 0);
    ephemere.clear(); // freed before the rollback: the undo must not touch it
    // The rollback restores code 0 on the item that survives, removes both rows and closes the
    // caller's unit.
    cnx.Rollback(ticket);
    QVERIFY(!cnx.DansTransaction());
    QCOMPARE(liste[0]->code, 0);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT count(*) FROM REF_CIVILITE")),
             QStringList{QStringLiteral("0")});
    QVERIFY(messages.erreurs.isEmpty());
}

// --- Telephone types --------------------------------------------------------------------------

void TestReferences::typesTelephone() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    const TTableReference& t = *CatalogueReferences::Trouver(CatalogueReferences::TypeTelephone);
    // Travail and Fax share ordre 3, so the label puts Fax before Travail. Positions are Domicile
    // 0, Portable 1, Fax 2, Travail 3.
    insererGenerique(cnx, 10, QStringLiteral("Domicile"), 1, 0, t);
    insererGenerique(cnx, 11, QStringLiteral("Portable"), 2, 0, t);
    insererGenerique(cnx, 12, QStringLiteral("Travail"), 3, -1, t);
    insererGenerique(cnx, 13, QStringLiteral("Fax"), 3, 0, t);

    TCReferences refs(cnx);
    TCReferenceItem* type = nullptr;
    // The first lookup loads the cache with no explicit load call. An unknown code returns false
    // and sets type to null.
    QVERIFY(!refs.TypeTelephoneParCode(99, type));
    QVERIFY(!type);
    QVERIFY(refs.TypeTelephoneParCode(12, type));
    QVERIFY(type);
    QCOMPARE(type->libelle, QStringLiteral("Travail"));
    // inactif -1 is read back unchanged.
    QCOMPARE(int(type->inactif), -1);

    QCOMPARE(refs.NbTypesTelephone(), 4);
    QCOMPARE(refs.TypeTelephone(0)->libelle, QStringLiteral("Domicile"));
    QCOMPARE(refs.TypeTelephone(2)->libelle, QStringLiteral("Fax"));
    QCOMPARE(refs.TypeTelephone(3)->code, 12);
    // TypeTelephone throws this EErreur for any index outside 0 to count - 1. Both 4 and -1 are
    // checked below.
    const QString horsPlage =
        QStringLiteral("indice en dehors de la plage lors de l'appel à TCReferences.TypeTelephone");
    QCOMPARE(messageLeve([&] { refs.TypeTelephone(4); }), horsPlage);
    QCOMPARE(messageLeve([&] { refs.TypeTelephone(-1); }), horsPlage);

    // Cached until emptied.
    insererGenerique(cnx, 14, QStringLiteral("Bureau"), 0, 0, t);
    QCOMPARE(refs.NbTypesTelephone(), 4);
    QVERIFY(!refs.TypeTelephoneParCode(14, type));
    // Emptying the cache makes the next access reload it. Bureau now sorts first because its ordre
    // is 0.
    refs.ViderTypesTelephone();
    QCOMPARE(refs.NbTypesTelephone(), 5);
    QCOMPARE(refs.TypeTelephone(0)->libelle, QStringLiteral("Bureau"));
    QVERIFY(refs.TypeTelephoneParCode(14, type));

    // Each cache answers from its own lists.
    TCReferences autre(cnx);
    QVERIFY(autre.TypeTelephoneParCode(10, type));
    QCOMPARE(type->libelle, QStringLiteral("Domicile"));
    QVERIFY(messages.erreurs.isEmpty());
}

// A failing load gives false, not an error.
void TestReferences::typeTelephoneParCodeEnErreur() {
    TServiceMessagesScripte messages;
    // A connection that was never opened, so every load on it fails.
    TCConnexion sansBase;
    TCReferences refs(sansBase);
    // The out-parameter is preset to a non-null value that is never dereferenced. This proves the
    // call clears it on failure.
    TCReferenceItem* type = reinterpret_cast<TCReferenceItem*>(1);
    // The failure returns false and clears type without showing an error.
    QVERIFY(!refs.TypeTelephoneParCode(1, type));
    QVERIFY(!type);
    QVERIFY(messages.erreurs.isEmpty());
}

// --- Groups -----------------------------------------------------------------------------------

namespace {

// One "code|libelle|data|ordre|inactif|kind" line per group, in cache order. data holds
// est_medecin as read. Only the -1 group counts as a doctor group here, and est_medecin 1 still
// reads as "autres".
QStringList decrireGroupes(TCReferences& refs) {
    QStringList d;
    for (int i = 0; i < refs.NbGroupes(); ++i) {
        const TCRefGroupeItem& g = *refs.Groupe(i);
        d.append(QString::number(g.code) + QLatin1Char('|') + g.libelle + QLatin1Char('|') +
                 g.data.toString() + QLatin1Char('|') + QString::number(g.ordre) +
                 QLatin1Char('|') + QString::number(g.inactif) + QLatin1Char('|') +
                 (g.EstGroupeMedecin() ? QStringLiteral("médecins") : QStringLiteral("autres")));
    }
    return d;
}

const QString kSelectGroupes = QStringLiteral(
    "SELECT code_groupe, lib_groupe, est_medecin, ordre, inactif FROM GLB_GROUPE ORDER BY "
    "code_groupe");
} // namespace

void TestReferences::groupes() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    // Inserted out of key order. The cache lists groups by code (1, 2, 3) and not by ordre (3, 1,
    // NULL).
    insererGroupe(cnx, 2, QStringLiteral("Secrétaires"), 0, 1, -1);
    insererGroupe(cnx, 1, QStringLiteral("Médecins"), -1, 3, 0);
    // NULL ordre reads as 0 and inactif 7 reads as 0.
    insererGroupe(cnx, 3, QStringLiteral("système"), 1, QVariant(), 7);
    TCReferences refs(cnx);
    QCOMPARE(refs.NbGroupes(), 3);
    QCOMPARE(decrireGroupes(refs), (QStringList{QStringLiteral("1|Médecins|-1|3|0|médecins"),
                                                QStringLiteral("2|Secrétaires|0|1|-1|autres"),
                                                QStringLiteral("3|système|1|0|0|autres")}));
    TCRefGroupeItem* g = nullptr;
    // GroupeParCode returns a pointer into the cache, the same one Groupe(1) returns.
    QVERIFY(refs.GroupeParCode(2, g));
    QCOMPARE(g, refs.Groupe(1));
    // An unknown code returns false and sets g to null.
    QVERIFY(!refs.GroupeParCode(9, g));
    QVERIFY(!g);
    QCOMPARE(messageLeve([&] { refs.Groupe(3); }),
             QStringLiteral("indice en dehors de la plage lors de l'appel à TCReferences.Groupe"));

    // Inserted after the cache was filled, so it is not counted until the cache is emptied.
    insererGroupe(cnx, 4, QStringLiteral("Kinés"), 0, 1, 0);
    QCOMPARE(refs.NbGroupes(), 3);
    // The added group is in the cache before any save.
    refs.AjouterGroupe(new TCRefGroupeItem(0, QStringLiteral("Remplaçants"), 0, 32767, -1));
    QCOMPARE(refs.NbGroupes(), 4);
    QCOMPARE(refs.Groupe(3)->libelle, QStringLiteral("Remplaçants"));
    // Emptying drops the unsaved Remplaçants. The reload reads the four stored rows, with Kinés at
    // index 3.
    refs.ViderGroupes();
    QCOMPARE(refs.NbGroupes(), 4);
    QCOMPARE(refs.Groupe(3)->libelle, QStringLiteral("Kinés"));
    QVERIFY(messages.erreurs.isEmpty());
}

// Stored groups keep their ordre and inactif; a new group is inserted with its key written back.
void TestReferences::groupesSauver() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    insererGroupe(cnx, 1, QStringLiteral("Médecins"), -1, 3, 0);
    insererGroupe(cnx, 2, QStringLiteral("Secrétaires"), 0, 1, -1);
    insererGroupe(cnx, 3, QStringLiteral("Stagiaires"), 0, 2, 1);
    preparerGenerateur(*base, CatalogueReferences::Groupe);
    TCReferences refs(cnx);
    QCOMPARE(refs.NbGroupes(), 3);
    // Group 0 is key 1 after sorting by code. Only its label changes.
    refs.Groupe(0)->libelle = QStringLiteral("Médecins généralistes d'astreinte");
    // A new group with code 0. The row stored for it reads est_medecin 1, ordre 32767, inactif 0.
    refs.AjouterGroupe(new TCRefGroupeItem(0, QStringLiteral("système"), 0, 32767, 1));

    // The static TCRefGroupeItem::Sauver is given the cache. The true argument means it runs in
    // its own unit.
    QVERIFY(TCRefGroupeItem::Sauver(refs, true));
    // Trace: the largest key is 3, so the new group gets 101 on Firebird or 4 on MariaDB.
    const int cle = cleSuivante(*base, 3);
    QCOMPARE(refs.Groupe(3)->code, cle);
    QCOMPARE(
        LignesRequete(cnx, kSelectGroupes),
        (QStringList{QStringLiteral("1|Médecins généralistes d'astreinte|-1|3|0"),
                     QStringLiteral("2|Secrétaires|0|1|-1"), QStringLiteral("3|Stagiaires|0|2|1"),
                     QString::number(cle) + QStringLiteral("|système|1|32767|0")}));

    // Rolled back by the caller: the new group is to be written again.
    refs.AjouterGroupe(new TCRefGroupeItem(0, QStringLiteral("Remplaçants"), 0, 5, -1));
    // The caller opens a unit and SauverGroupes(false) runs inside it.
    const int ticket = cnx.StartTransaction(QStringLiteral("test"));
    QVERIFY(refs.SauverGroupes(false));
    QVERIFY(refs.Groupe(4)->code > 0);
    // The rollback clears the new key back to 0. The group saved earlier keeps cle, and the table
    // still holds 4 rows.
    cnx.Rollback(ticket);
    QCOMPARE(refs.Groupe(4)->code, 0);
    QCOMPARE(refs.Groupe(3)->code, cle);
    QCOMPARE(LignesRequete(cnx, kSelectGroupes).size(), 4);
    QVERIFY(messages.erreurs.isEmpty());
}

// A group added to an empty (or missing) group table stays in the list until saved.
void TestReferences::groupesTableVide() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    preparerGenerateur(*base, CatalogueReferences::Groupe);
    TCReferences refs(cnx);
    // An empty table gives an empty cache without an error.
    QCOMPARE(refs.NbGroupes(), 0);
    refs.AjouterGroupe(new TCRefGroupeItem(0, QStringLiteral("système"), 0, 32767, 1));
    QCOMPARE(refs.NbGroupes(), 1);
    // Saving inserts the added group and writes its key back into the cache.
    QVERIFY(refs.SauverGroupes(true));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE")),
             QStringList{QStringLiteral("système")});
    QVERIFY(refs.Groupe(0)->code > 0);

    QVERIFY(messages.erreurs.isEmpty());
}

// Without GLB_GROUPE: an empty list, no message; an added group is counted.
void TestReferences::groupesTableAbsente() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    // Without the table, NbGroupes reports 0 and no error.
    executer(cnx, QStringLiteral("DROP TABLE GLB_GROUPE"));
    TCReferences sansTable(cnx);
    QCOMPARE(sansTable.NbGroupes(), 0);
    sansTable.AjouterGroupe(new TCRefGroupeItem(0, QStringLiteral("système"), 0, 32767, 1));
    QCOMPARE(sansTable.NbGroupes(), 1);
    QVERIFY(messages.erreurs.isEmpty());

    // Saving into the missing table fails with the group save's own text (the insert's retry
    // question answered No).
    messages.reponses.enqueue(MsgResultat::Non);
    QVERIFY(!sansTable.SauverGroupes(true));
    // The queue is empty again, so the question was asked exactly once.
    QVERIFY(messages.reponses.isEmpty());
    QCOMPARE(messages.erreurs.size(), 1);
    QCOMPARE(messages.erreurs[0].emplacement, QStringLiteral("TCRefGroupeItem.Sauver"));
    QVERIFY(messages.erreurs[0].texte.contains(QStringLiteral(
        "Erreur lors de la sauvegarde des définitions de groupes d'utilisateurs\r\nDétails : ")));
    // The failed save leaves the group with code 0.
    QCOMPARE(sansTable.Groupe(0)->code, 0);
}

// --- Nomenclatures ----------------------------------------------------------------------------

namespace {

// Rows 1 and 2 belong to gateway 3, rows 3 and 4 to gateway 5. Every text column of row 4 is NULL.
void fixtureNomenclatures(TCConnexion& cnx) {
    insererNomenclature(cnx, 1, 3, QStringLiteral("CIM10"), QStringLiteral("A01"),
                        QStringLiteral("diag"), QStringLiteral("Fièvre d'été"),
                        QStringLiteral("x"));
    insererNomenclature(cnx, 2, 3, QStringLiteral("CCAM"), QStringLiteral("B"),
                        QStringLiteral("acte"), QStringLiteral("Acte"), QStringLiteral("v"));
    insererNomenclature(cnx, 3, 5, QStringLiteral("CIM10"), QStringLiteral("C"),
                        QStringLiteral("diag"), QStringLiteral("Autre"), QStringLiteral("w"));
    insererNomenclature(cnx, 4, 5, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
}

const QString kN1 = QStringLiteral("1|3|CIM10|A01|diag|Fièvre d'été|x");
const QString kN2 = QStringLiteral("2|3|CCAM|B|acte|Acte|v");
const QString kN3 = QStringLiteral("3|5|CIM10|C|diag|Autre|w");
const QString kN4 = QStringLiteral("4|5|||||");
} // namespace

void TestReferences::nomenclaturesCharger() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    fixtureNomenclatures(cnx);
    // A new list for each call, so earlier loads do not add up. A failed load shows as "échec".
    const auto charger = [&](int passerelle, const QString& nomenclature, const QString& nature) {
        TCNomenclatures liste(cnx);
        if (!liste.Charger(passerelle, nomenclature, nature))
            return QStringList{QStringLiteral("échec")};
        return decrire(liste);
    };
    // Gateway 0 with empty texts filters nothing and returns all four rows in key order.
    QCOMPARE(charger(0, QString(), QString()), (QStringList{kN1, kN2, kN3, kN4}));
    QCOMPARE(charger(3, QString(), QString()), (QStringList{kN1, kN2}));
    // Gateway -2 also leaves the gateway unfiltered, so both CIM10 rows come back, from gateways 3
    // and 5.
    QCOMPARE(charger(-2, QStringLiteral("CIM10"), QString()), (QStringList{kN1, kN3}));
    QCOMPARE(charger(0, QString(), QStringLiteral("acte")), (QStringList{kN2}));
    // All three filters combine, leaving row 3 only.
    QCOMPARE(charger(5, QStringLiteral("CIM10"), QStringLiteral("diag")), (QStringList{kN3}));
    // The text with quotes is compared as a plain value. It matches no row and the load still
    // succeeds, which is why the result is an empty list and not "échec".
    QCOMPARE(charger(0, QStringLiteral("l'été' OR 1=1 --"), QString()), QStringList());
    QVERIFY(!cnx.DansTransaction());

    // Loads append.
    TCNomenclatures liste(cnx);
    QVERIFY(liste.Charger(5, QString(), QString()));
    QVERIFY(liste.Charger(3, QStringLiteral("CCAM"), QString()));
    QCOMPARE(decrire(liste), (QStringList{kN3, kN4, kN2}));
    QVERIFY(messages.erreurs.isEmpty());
}

// A gateway's elements are read once; a gateway without a key reads nothing.
void TestReferences::nomenclaturesPasserelle() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    fixtureNomenclatures(cnx);
    TCNomenclatures liste(cnx);
    // Gateway 0 returns true and reads nothing.
    QVERIFY(liste.ChargerPasserelle(0));
    QCOMPARE(liste.Count(), 0);
    QVERIFY(liste.ChargerPasserelle(3));
    // A gateway already read is not read again, so rows 1 and 2 appear once.
    QVERIFY(liste.ChargerPasserelle(3));
    QCOMPARE(decrire(liste), (QStringList{kN1, kN2}));
    // A new gateway adds its two rows to make four.
    QVERIFY(liste.ChargerPasserelle(5));
    QCOMPARE(liste.Count(), 4);
}

void TestReferences::nomenclaturesSauver() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    fixtureNomenclatures(cnx);
    preparerGenerateur(*base, CatalogueReferences::Nomenclature);
    TCNomenclatures liste(cnx);
    // Loads gateway 3: items 1 and 2.
    QVERIFY(liste.Charger(3, QString(), QString()));
    TCNomenclatureItem* premier = liste.Item(0);
    premier->libelle = QStringLiteral("Fièvre « estivale »");
    premier->code_passerelle = 9; // the gateway of a stored element never changes
    // A negative code marks row 2 for deletion. After the save its item leaves the list.
    liste.Item(1)->code_nomcl = -2;
    auto nouveau = new TCNomenclatureItem;
    nouveau->code_passerelle = 3;
    // A 60-character nomenclature is cut to 50 characters, while the 200-character value is stored
    // whole.
    nouveau->nomenclature = kLibelle60;
    nouveau->libelle = QStringLiteral("nouvel élément");
    nouveau->valeur = QString(200, QLatin1Char('v'));
    // The test keeps the raw pointer to check that the same object remains in the list.
    liste.Ajouter(nouveau);

    QVERIFY(liste.Sauver());
    // Trace: the largest key is 4, so the new element gets 101 on Firebird or 5 on MariaDB.
    const int cle = cleSuivante(*base, 4);
    QCOMPARE(nouveau->code_nomcl, cle);
    // The updated item and the new one are left, and the deleted item is gone.
    QCOMPARE(liste.Count(), 2);
    QCOMPARE(liste.Item(1), nouveau);
    // Row 1 keeps gateway 3 although 9 was set. Row 2 is gone. The new row has empty element and
    // nature columns.
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_nomcl, code_passerelle, nomenclature, "
                                          "code_element, nature, libelle, valeur FROM "
                                          "REF_NOMENCLATURE ORDER BY code_nomcl")),
        (QStringList{QStringLiteral("1|3|CIM10|A01|diag|Fièvre « estivale »|x"), kN3, kN4,
                     QString::number(cle) + QStringLiteral("|3|") + kLibelle60.left(50) +
                         QStringLiteral("|||nouvel élément|") + QString(200, QLatin1Char('v'))}));
    QVERIFY(messages.erreurs.isEmpty());
    QVERIFY(!cnx.DansTransaction());
}

// Rolled back, in its own unit or in the caller's: the rows are as they were, the new element
// has code 0 again and a dropped element is back in the list at its place.
void TestReferences::nomenclaturesAnnulees() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte messages;
    TCConnexion& cnx = base->connexion();
    fixtureNomenclatures(cnx);
    preparerGenerateur(*base, CatalogueReferences::Nomenclature);
    const QString select =
        QStringLiteral("SELECT code_nomcl FROM REF_NOMENCLATURE ORDER BY code_nomcl");
    TCNomenclatures liste(cnx);
    QVERIFY(liste.Charger(3, QString(), QString()));
    // Marks row 1 for deletion.
    liste.Item(0)->code_nomcl = -1;
    auto nouveau = new TCNomenclatureItem;
    nouveau->code_passerelle = 3;
    liste.Ajouter(nouveau);

    // The caller opens a unit and Sauver runs inside it.
    const int ticket = cnx.StartTransaction(QStringLiteral("test"));
    QVERIFY(liste.Sauver());
    // Inside the unit the deleted item has already left the list.
    QCOMPARE(liste.Count(), 2);
    QVERIFY(nouveau->code_nomcl > 0);
    // The rollback puts the deleted item back at index 0 with code -1, leaves item 2 at index 1,
    // resets the new element to code 0 at the end, and leaves rows 1 to 4 in the table.
    cnx.Rollback(ticket);
    QCOMPARE(liste.Count(), 3);
    QCOMPARE(liste.Item(0)->code_nomcl, -1);
    QCOMPARE(liste.Item(1)->code_nomcl, 2);
    QCOMPARE(liste.Item(2), nouveau);
    QCOMPARE(nouveau->code_nomcl, 0);
    QCOMPARE(LignesRequete(cnx, select), (QStringList{"1", "2", "3", "4"}));

    // Its own unit fails on an element whose row does not exist.
    liste.Item(1)->code_nomcl = -77;
    QVERIFY(!liste.Sauver());
    QCOMPARE(messages.erreurs.size(), 1);
    QCOMPARE(messages.erreurs[0].emplacement, QStringLiteral("TCNomenclatures.Sauver"));
    QCOMPARE(messages.erreurs[0].texte,
             TexteErreurApp(nullptr,
                            QStringLiteral("Erreur lors de la sauvegarde de la nomenclature.\r\n") +
                                kEffacement,
                            QStringLiteral("TCNomenclatures.Sauver")));
    // After the failure the list still holds three items and the new element is back at code 0.
    QCOMPARE(liste.Count(), 3);
    QCOMPARE(nouveau->code_nomcl, 0);
    QCOMPARE(LignesRequete(cnx, select), (QStringList{"1", "2", "3", "4"}));
}

void TestReferences::nomenclaturesErreurs() {
    TServiceMessagesScripte messages;
    // A connection that was never opened, so the load fails.
    TCConnexion sansBase;
    TCNomenclatures liste(sansBase);
    QVERIFY(!liste.Charger(3, QString(), QString()));
    QCOMPARE(messages.erreurs.size(), 1);
    // A failed load reports one error, located at TCNomenclatures.Charge.
    QCOMPARE(messages.erreurs[0].emplacement, QStringLiteral("TCNomenclatures.Charge"));
    QVERIFY(messages.erreurs[0].texte.contains(
        QStringLiteral("Erreur lors du chargement de la nomenclature.\r\n")));
    QCOMPARE(liste.Count(), 0);
    // Item throws for any index outside the list. Index 0 of an empty list is one such case.
    QCOMPARE(messageLeve([&] { liste.Item(0); }),
             QStringLiteral("indice en dehors de la plage lors de l'appel à TCNomenclatures.Item"));
}

// --- Helpers ----------------------------------------------------------------------------------

void TestReferences::selectionCode() {
    // b and c share code 7, so it can be seen which of the two a search picks.
    TCReferenceItem a(4, QStringLiteral("a")), b(7, QStringLiteral("b")), c(7, QStringLiteral("c"));
    TListeFactice liste;
    // An empty list, or one with nothing selected, gives code 0.
    QCOMPARE(TCReferences::CodeSelectionne(liste), 0);
    liste.donnees = {QVariant(), QVariant::fromValue(&a), QVariant(), QVariant::fromValue(&b),
                     QVariant::fromValue(&c)};
    QCOMPARE(TCReferences::CodeSelectionne(liste), 0);
    // Rows without an item are skipped, and the first row carrying code 7 is chosen: index 3 (b),
    // not 4 (c).
    TCReferences::SelectionnerCode(liste, 7);
    QCOMPARE(liste.courant, 3);
    QCOMPARE(TCReferences::CodeSelectionne(liste), 7);
    // An unknown code clears the selection to -1.
    TCReferences::SelectionnerCode(liste, 99);
    QCOMPARE(liste.courant, -1);
    QCOMPARE(TCReferences::CodeSelectionne(liste), 0);
    // A selected row that carries no item gives code 0.
    liste.courant = 2;
    QCOMPARE(TCReferences::CodeSelectionne(liste), 0);
    TCReferences::SelectionnerCode(liste, 4);
    QCOMPARE(TCReferences::CodeSelectionne(liste), 4);
}

void TestReferences::lireInactif_data() {
    QTest::addColumn<QVariant>("stocke");
    QTest::addColumn<int>("lu");
    // -1, 0 and 1 are kept. Any other value, 5 or -2, and NULL read as 0.
    QTest::newRow("-1") << QVariant(-1) << -1;
    QTest::newRow("0") << QVariant(0) << 0;
    QTest::newRow("1") << QVariant(1) << 1;
    QTest::newRow("5") << QVariant(5) << 0;
    QTest::newRow("-2") << QVariant(-2) << 0;
    QTest::newRow("NULL") << QVariant() << 0;
}

void TestReferences::lireInactif() {
    QFETCH(QVariant, stocke);
    QFETCH(int, lu);
    QCOMPARE(int(LireInactif(stocke)), lu);
}

// The context's cache exists from the start, on the context's connection, and stays the same
// object for the whole run.
void TestReferences::globales() {
    // The context provides the cache from the start.
    TContexteTest ctx;
    // Successive calls return the same object, and it uses the context's own connection.
    TCReferences* premier = &ctx->References();
    QCOMPARE(&ctx->References(), premier);
    QCOMPARE(&premier->connexion(), &ctx->Connexion());
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestReferences)
#include "tst_references.moc"
