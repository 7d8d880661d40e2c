// Every row written through a table mapping is recorded in the history, in the unit that writes
// it: each operation with its columns, exactly the changed ones for an update, nothing for a row
// left as stored or a unit that rolls back, and no value of a secret column.

#include "core/CTables.h"
#include "core/Diagnostic.h"
#include "core/GardeVie.h"
#include "core/Historique.h"
#include "support/BasesTest.h"
#include "support/CompteLignesSeules.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

#include <optional>

namespace {

// operation|table|cle|libelle|ecran|valeurs, oldest first.
QStringList historique(TCConnexion& cnx) {
    // Reads every history entry as one string per row; if the query cannot be opened it returns an
    // empty list.
    QStringList r;
    std::unique_ptr<TCRecordSet> rs;
    // Ordering by code_historique gives the entries oldest first, which lets the tests index them,
    // as in lignes[1] for the second write.
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT operation, nom_table, cle, libelle, ecran, "
                                          "valeurs FROM TAV_HISTORIQUE ORDER BY code_historique"),
                           rs))
        return r;
    // Each of the six columns is trimmed, so spaces around a stored value play no part in the
    // comparison.
    for (; !rs->Eof(); rs->Next()) {
        QStringList l;
        for (const char* c : {"operation", "nom_table", "cle", "libelle", "ecran", "valeurs"})
            l << rs->AsStringOu(QLatin1String(c)).trimmed();
        // The fields are joined with '|' in the order ligne() uses, so an expected row and a read
        // row compare as plain strings.
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

// Builds the exact JSON text expected for one changed column, keys in the order apres, avant,
// colonne, with no escaping. For example, valeur("ordre", kO, QString()) gives
// {"apres":null,"avant":"32767","colonne":"ordre"}. The history must write exactly this text for
// the comparisons to match.
QString valeur(const char* colonne, const QString& avant, const QString& apres) {
    const auto json = [](const QString& v) {
        // A null QString becomes JSON null, while an empty but non-null string becomes "". This is
        // how the expected rows tell an absent value (before an insert, after a delete or SetNull)
        // from an empty one.
        return v.isNull() ? QStringLiteral("null") : QLatin1Char('"') + v + QLatin1Char('"');
    };
    return QStringLiteral("{\"apres\":") + json(apres) + QStringLiteral(",\"avant\":") +
           json(avant) + QStringLiteral(",\"colonne\":\"") + QLatin1String(colonne) +
           QStringLiteral("\"}");
}

// A secret column's entry names the column and carries "secret":true, with neither its old nor its
// new value.
QString secret(const char* colonne) {
    return QStringLiteral("{\"colonne\":\"") + QLatin1String(colonne) +
           QStringLiteral("\",\"secret\":true}");
}

// Builds one expected history row in the layout historique() reads: operation, table, key in
// decimal, label, screen, and the column entries as a JSON array joined by commas without spaces.
QString ligne(const char* operation, const char* table, int cle, const QString& libelle,
              const QString& ecran, const QStringList& valeurs) {
    return QStringList{QLatin1String(operation),
                       QLatin1String(table),
                       QString::number(cle),
                       libelle,
                       ecran,
                       QLatin1Char('[') + valeurs.join(QLatin1Char(',')) + QLatin1Char(']')}
        .join(QLatin1Char('|'));
}

// Inserts a GLB_GROUPE row with only lib_groupe set, in its own unit. It returns the key given by
// the insert, or -1 when Insert fails, which is why callers check that the code is greater than
// zero.
int nouveauGroupe(TCConnexion& cnx, const QString& libelle) {
    TCTGlb_Groupe t(cnx);
    t.NewRecord();
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(libelle);
    if (!t.Insert(true))
        return -1;
    return t.Cle().AsInteger();
}

// GLB_GROUPE with its label held secret.
class TCTGroupeSecret : public TCTable {
public:
    // Maps only three columns of GLB_GROUPE, so the entries written through this mapping list only
    // code_groupe, lib_groupe and ordre. The delete expected in secrets() shows this.
    explicit TCTGroupeSecret(TCConnexion& cnx) : TCTable(QStringLiteral("GLB_GROUPE"), cnx) {
        AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
        // Marking lib_groupe secret changes two things: its entry becomes secret("lib_groupe"),
        // and the row's label is no longer taken from it. In secrets() the label then falls back
        // to the key.
        AddChamp(QStringLiteral("lib_groupe"), GenreChamp::TexteLong).Secret = true;
        // The third argument gives ordre its value for a new row; the inserted row's ordre is
        // recorded as kO.
        AddChamp(QStringLiteral("ordre"), GenreChamp::PetitEntier, 32767);
        // Called after every AddChamp, so the insert statement covers all three columns.
        BuildDefaultInsertString();
    }
};

// A mapping of the columns given, for the labels.
class TCTColonnes : public TCTable {
public:
    // Used only for Libelle, with a connection that is never opened. Any column whose name starts
    // with "code" is an integer and every other column is long text. No insert string is built.
    TCTColonnes(TCConnexion& cnx, const QStringList& colonnes) : TCTable(QStringLiteral("T"), cnx) {
        for (const QString& c : colonnes)
            AddChamp(c, c.startsWith(QLatin1String("code")) ? GenreChamp::Entier
                                                            : GenreChamp::TexteLong);
    }
};

// The ordre value of a group created without setting ordre, as the history records it both before
// and after the row's life.
const QString kO = QStringLiteral("32767");

} // namespace

// Each database test has a _data slot filled by BasesTest::ajouterDonnees, so it runs once for
// each row that call adds.
class TestTablesHistorique : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void libelle_data();
    void libelle();
    void ajout_data() { BasesTest::ajouterDonnees(); }
    void ajout();
    void modification_data() { BasesTest::ajouterDonnees(); }
    void modification();
    void modificationLue_data() { BasesTest::ajouterDonnees(); }
    void modificationLue();
    void suppression_data() { BasesTest::ajouterDonnees(); }
    void suppression();
    void uniteEchouee_data() { BasesTest::ajouterDonnees(); }
    void uniteEchouee();
    void secrets_data() { BasesTest::ajouterDonnees(); }
    void secrets();
    void sansHistorique_data() { BasesTest::ajouterDonnees(); }
    void sansHistorique();
    void compteSansCreation_data() { BasesTest::ajouterDonnees(); }
    void compteSansCreation();
};

// Each row gives the columns of a mapping, the values of one row read through it, and the label
// Libelle must derive from them.
void TestTablesHistorique::libelle_data() {
    QTest::addColumn<QStringList>("colonnes");
    QTest::addColumn<QStringList>("valeurs");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("libellé") << QStringList{"code_liste", "ordre", "libelle"}
                             << QStringList{"4", "2", "Mes patients"} << "Mes patients";
    // The lib_ prefix selects the label column, and the value is trimmed.
    QTest::newRow("lib_") << QStringList{"code_groupe", "lib_groupe"}
                          << QStringList{"4", " Secrétariat "} << "Secrétariat";
    QTest::newRow("raison sociale")
        << QStringList{"code_banque", "raison_sociale", "ville"}
        << QStringList{"2", "Banque du Midi", "Albi"} << "Banque du Midi";
    // The label puts nom before prenom, whatever the order of the columns.
    QTest::newRow("nom et prénom") << QStringList{"code_medecin", "prenom", "nom"}
                                   << QStringList{"12", "Zoé", "MARTIN"} << "MARTIN Zoé";
    QTest::newRow("mnémonique") << QStringList{"code_param_medecin", "mnemonique", "valeur_num"}
                                << QStringList{"7", "GED_MAXI", "3"} << "GED_MAXI";
    // With no text column, each code column other than the first (the key) is listed as "name
    // value", separated by commas.
    QTest::newRow("codes liés") << QStringList{"code_acl_medecin", "code_medecin", "code_medauth"}
                                << QStringList{"9", "3", "5"} << "code_medecin 3, code_medauth 5";
    // An empty label falls back to the key's value.
    QTest::newRow("libellé vide") << QStringList{"code_classe", "libelle"} << QStringList{"8", ""}
                                  << "8";
}

// No database is touched: the values are set by column name in a TLigneLue. colonnes and valeurs
// must have the same length.
void TestTablesHistorique::libelle() {
    QFETCH(QStringList, colonnes);
    QFETCH(QStringList, valeurs);
    QFETCH(QString, attendu);
    TCConnexion cnx;
    TCTColonnes t(cnx, colonnes);
    TLigneLue ligne;
    for (int i = 0; i < colonnes.size(); ++i)
        ligne.insert(colonnes[i], valeurs[i]);
    QCOMPARE(t.Libelle(ligne), attendu);
}

void TestTablesHistorique::ajout() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // Nothing is recorded until Verifier has reported Actif; sansHistorique() shows that a write
    // made before the check leaves no entry.
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    // The screen set on the author is written into the ecran field of each later entry.
    cnx.Historique().Auteur().ecran = QStringLiteral("Groupes");
    const int code = nouveauGroupe(cnx, QStringLiteral("Secrétariat"));
    QVERIFY(code > 0);
    // Insert(true) leaves no transaction open once it returns.
    QVERIFY(!cnx.DansTransaction());
    // An insert records "A" with every mapped column: avant is null and apres is the value
    // written. This includes est_medecin, ordre and inactif, which the test never sets.
    QCOMPARE(historique(cnx),
             QStringList{ligne("A", "GLB_GROUPE", code, QStringLiteral("Secrétariat"),
                               QStringLiteral("Groupes"),
                               {valeur("code_groupe", QString(), QString::number(code)),
                                valeur("lib_groupe", QString(), QStringLiteral("Secrétariat")),
                                valeur("est_medecin", QString(), QStringLiteral("-1")),
                                valeur("ordre", QString(), kO),
                                valeur("inactif", QString(), QStringLiteral("0"))})});
}

// Without the row as read, the stored values are read in the unit: only the columns whose value
// changed are written and recorded; a row left as stored is neither.
void TestTablesHistorique::modification() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // The group is created before Verifier, so its insert is not recorded and the expected list
    // holds only the update.
    const int code = nouveauGroupe(cnx, QStringLiteral("avant"));
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    TCTGlb_Groupe t(cnx);
    t.ResetValues(true);
    t.Cle().SetAsInteger(code);
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("après"));
    // est_medecin is given the value it already holds, so it is left out of the update's entry.
    t.FieldByName(QStringLiteral("est_medecin")).SetAsInteger(-1);
    // SetNull is recorded as apres null against the stored "0".
    t.FieldByName(QStringLiteral("inactif")).SetNull();
    {
        // The TEcranHistorique sets the screen for the writes inside this block only; the entry
        // records "Gestion des groupes".
        TEcranHistorique ecran(QStringLiteral("Gestion des groupes"));
        QVERIFY(t.Update(QString(), false));
    }
    const QStringList attendu{ligne(
        "M", "GLB_GROUPE", code, QStringLiteral("après"), QStringLiteral("Gestion des groupes"),
        {valeur("lib_groupe", QStringLiteral("avant"), QStringLiteral("après")),
         valeur("inactif", QStringLiteral("0"), QString())})};
    QCOMPARE(historique(cnx), attendu);
    QVERIFY(!cnx.DansTransaction());
    // The same values again: nothing written, nothing recorded.
    t.ResetValues(true);
    t.Cle().SetAsInteger(code);
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("après"));
    t.FieldByName(QStringLiteral("inactif")).SetNull();
    // Update still returns true when no column differs from the stored row.
    QVERIFY(t.Update(QString(), false));
    QCOMPARE(historique(cnx), attendu);
    // No such row: nothing recorded.
    t.Cle().SetAsInteger(code + 1000);
    QVERIFY(t.Update(QStringLiteral("ordre"), false));
    QCOMPARE(historique(cnx), attendu);
}

// Given the row as read (lue), the update compares against it instead of reading the stored row.
// Only ordre differs, so lib_groupe and inactif, set to their read values, are not recorded. No
// screen is set, so ecran is empty.
void TestTablesHistorique::modificationLue() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    const int code = nouveauGroupe(cnx, QStringLiteral("lu"));
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    // lue mirrors the stored row, so ordre's avant is kO.
    const TLigneLue lue{{QStringLiteral("code_groupe"), code},
                        {QStringLiteral("lib_groupe"), QStringLiteral("lu")},
                        {QStringLiteral("est_medecin"), -1},
                        {QStringLiteral("ordre"), 32767},
                        {QStringLiteral("inactif"), 0}};
    TCTGlb_Groupe t(cnx);
    TGardeVie garde;
    int cle = code;
    // cle holds an existing key, so Enregistrer updates that row; the callback's bool argument is
    // not used.
    QVERIFY(t.Enregistrer(
        cle, garde, QString(),
        [&](bool) {
            t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("lu"));
            t.FieldByName(QStringLiteral("ordre")).SetAsInteger(3);
            t.FieldByName(QStringLiteral("inactif")).SetAsInteger(0);
        },
        &lue));
    QCOMPARE(historique(cnx),
             QStringList{ligne("M", "GLB_GROUPE", code, QStringLiteral("lu"), QString(),
                               {valeur("ordre", kO, QStringLiteral("3"))})});
}

void TestTablesHistorique::suppression() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    const int code = nouveauGroupe(cnx, QStringLiteral("à supprimer"));
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    TCTGlb_Groupe t(cnx);
    // A delete records "S" with each column's stored value as avant and null as apres. The label
    // is taken from the stored lib_groupe.
    t.Delete(code, false, false);
    QVERIFY(!cnx.DansTransaction());
    // A delete of a key with no row adds no entry; the single expected row proves it.
    t.Delete(code + 1000, false, true);
    QCOMPARE(historique(cnx),
             QStringList{ligne("S", "GLB_GROUPE", code, QStringLiteral("à supprimer"), QString(),
                               {valeur("code_groupe", QString::number(code), QString()),
                                valeur("lib_groupe", QStringLiteral("à supprimer"), QString()),
                                valeur("est_medecin", QStringLiteral("-1"), QString()),
                                valeur("ordre", kO, QString()),
                                valeur("inactif", QStringLiteral("0"), QString())})});
}

// A unit that fails after its writes leaves neither the rows nor their history.
void TestTablesHistorique::uniteEchouee() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    const int code = nouveauGroupe(cnx, QStringLiteral("stable"));
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    // TServiceMessagesScripte takes the failure message ExecuterUnite would show, so no window
    // opens.
    TServiceMessagesScripte service;
    const bool reussi = ExecuterUnite(
        cnx, QStringLiteral("test"), QStringLiteral("test"), QStringLiteral("Échec : "), true, [&] {
            // The insert, the update and the delete all run inside the unit before the throw.
            QVERIFY(nouveauGroupe(cnx, QStringLiteral("nouveau")) > 0);
            TCTGlb_Groupe t(cnx);
            t.ResetValues(true);
            t.Cle().SetAsInteger(code);
            t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("changé"));
            QVERIFY(t.Update(QStringLiteral("lib_groupe"), true));
            t.Delete(code, false, false, true);
            // The throw makes ExecuterUnite return false and roll back everything written in the
            // unit, history included.
            throw EErreur(QStringLiteral("refusé"));
        });
    QVERIFY(!reussi);
    // No entry remains, not even for the insert made before the failing step.
    QCOMPARE(historique(cnx), QStringList());
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSet(QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE WHERE "
                                             "code_groupe = :c"),
                              rs, 0, {{QStringLiteral("c"), code}}));
    // The stored label is still "stable": both the update and the delete were undone.
    QCOMPARE(rs->AsString(QStringLiteral("lib_groupe")), QStringLiteral("stable"));
}

// A secret column, declared so or holding a password's option, is recorded without a value.
void TestTablesHistorique::secrets() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    // Insert, update and delete through the secret mapping give lignes[0] to lignes[2].
    TCTGroupeSecret g(cnx);
    g.NewRecord();
    g.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("caché-1"));
    QVERIFY(g.Insert(true));
    const int code = g.Cle().AsInteger();
    g.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("caché-2"));
    QVERIFY(g.Update(QStringLiteral("lib_groupe"), true));
    g.Delete(code, false, false, true);

    // An EMAIL_PWD option makes valeur_chaine secret. The first Enregistrer starts from cle 0 and
    // inserts (lignes[3]); the second reuses the key written back into cle and updates
    // (lignes[4]).
    TCTOpt_Param_Medecin o(cnx);
    TGardeVie garde;
    int cle = 0;
    const auto option = [&](const QString& valeur) {
        QVERIFY(o.Enregistrer(cle, garde, QString(), [&](bool) {
            o.FieldByName(QStringLiteral("mnemonique")).SetAsString(QStringLiteral("EMAIL_PWD"));
            o.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(-1);
            o.FieldByName(QStringLiteral("valeur_num")).SetAsInteger(0);
            o.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(valeur);
        }));
    };
    option(QStringLiteral("caché-3"));
    option(QStringLiteral("caché-4"));

    const QStringList lignes = historique(cnx);
    // Five entries: the group's insert, update and delete, then the option's insert and update.
    QCOMPARE(lignes.size(), 5);
    // No secret value appears anywhere, labels included; on failure the message shows every entry.
    QVERIFY2(!lignes.join(QString()).contains(QLatin1String("caché")),
             qPrintable(lignes.join(QLatin1Char('\n'))));
    // The label falls back to the key because lib_groupe, the column it would come from, is
    // secret.
    QCOMPARE(lignes[1], ligne("M", "GLB_GROUPE", code, QString::number(code), QString(),
                              {secret("lib_groupe")}));
    // The delete lists the values of the columns that are not secret and only the marker for
    // lib_groupe.
    QCOMPARE(lignes[2], ligne("S", "GLB_GROUPE", code, QString::number(code), QString(),
                              {valeur("code_groupe", QString::number(code), QString()),
                               secret("lib_groupe"), valeur("ordre", kO, QString())}));
    // The option's label comes from mnemonique, which is not secret; only valeur_chaine changed,
    // and it is recorded as secret.
    QCOMPARE(lignes[4], ligne("M", "OPT_PARAM_MEDECIN", cle, QStringLiteral("EMAIL_PWD"), QString(),
                              {secret("valeur_chaine")}));
}

// Before the check, or suspended, nothing is recorded and the writes are as before.
void TestTablesHistorique::sansHistorique() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // This insert is made before Verifier and leaves no entry.
    const int avant = nouveauGroupe(cnx, QStringLiteral("avant la vérification"));
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    {
        // While s is alive the history is suspended: the insert and the delete still happen but
        // are not recorded.
        THistorique::Suspension s(cnx.Historique());
        // A larger key shows the insert really happened.
        QVERIFY(nouveauGroupe(cnx, QStringLiteral("suspendu")) > avant);
        TCTGlb_Groupe t(cnx);
        t.Delete(avant, false, false);
    }
    QCOMPARE(historique(cnx), QStringList());
}

// An account that cannot create the history's table: the writes go on without history, and the
// reason is given; the station check says the history is not kept, then that it is.
void TestTablesHistorique::compteSansCreation() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& admin = base->connexion();
    TServiceMessagesScripte service;
    const QString nonTenu =
        QStringLiteral("Historique des modifications : non tenu (table TAV_HISTORIQUE absente)");
    // Before any check, the admin connection's status line says the history is not kept because
    // its table is absent.
    QCOMPARE(LigneHistorique(admin), nonTenu);
    // The restricted account exists only on the non-Firebird branch and is dropped when the test
    // ends.
    std::optional<TCompteLignesSeules> compte;
    std::unique_ptr<TCConnexion> cnx;
    if (base->firebird()) {
        // The generator's name already taken: the table cannot be created with it.
        admin.Execute(QStringLiteral("CREATE GENERATOR GTAV_HISTORIQUE"), false);
        cnx = base->autreConnexion();
    } else {
        // Elsewhere an account is created on this base, and a second connection logs in with it.
        compte.emplace(admin, base->nomBase(), QStringLiteral("tavh"));
        cnx = std::make_unique<TCConnexion>();
        base->parametrer(*cnx);
        cnx->Params().Login = compte->Nom();
        cnx->Params().PassWord = compte->MotDePasse();
        // Parametrer is called after the login and password are set, so the connection uses them.
        cnx->Parametrer();
        QVERIFY(cnx->Connecter(false));
    }
    THistorique& h = cnx->Historique();
    // The check reports Absent instead of failing, and RaisonAbsence keeps the reason with the
    // database's details.
    QCOMPARE(h.Verifier(), THistorique::Etat::Absent);
    QVERIFY2(h.RaisonAbsence().startsWith(QStringLiteral(
                 "L'historique des modifications n'est pas tenu : ses tables n'existent pas dans "
                 "la base du cabinet et ce compte ne peut pas les créer.\r\nDétails : ")),
             qPrintable(h.RaisonAbsence()));
    // The insert, update and delete below all succeed without a history.
    const int code = nouveauGroupe(*cnx, QStringLiteral("sans historique"));
    QVERIFY(code > 0);
    TCTGlb_Groupe t(*cnx);
    t.ResetValues(true);
    t.Cle().SetAsInteger(code);
    t.FieldByName(QStringLiteral("lib_groupe")).SetAsString(QStringLiteral("changé"));
    QVERIFY(t.Update(QStringLiteral("lib_groupe"), true));
    t.Delete(code, false, false, true);
    // The table still does not exist, as seen from the admin connection.
    QVERIFY(!admin.TableExist(QStringLiteral("TAV_HISTORIQUE")));
    QCOMPARE(LigneHistorique(*cnx), nonTenu);
    // No message was shown to the user for the missing history.
    QVERIFY(service.messages.isEmpty());
    // The second connection is closed before the admin connection drops the generator.
    cnx.reset();

    // Dropping the generator lets the history table be created again.
    if (base->firebird())
        admin.Execute(QStringLiteral("DROP GENERATOR GTAV_HISTORIQUE"), false);
    // Oublier is called before Verifier so the admin connection checks again; the check then
    // succeeds and reports the history as kept.
    admin.Historique().Oublier();
    QCOMPARE(admin.Historique().Verifier(), THistorique::Etat::Actif);
    QCOMPARE(LigneHistorique(admin), QStringLiteral("Historique des modifications : tenu"));
}

QTEST_GUILESS_MAIN(TestTablesHistorique)
#include "tst_tableshistorique.moc"
