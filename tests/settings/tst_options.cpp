// Option rows of OPT_PARAM_MEDECIN: items, practice-wide and personal options, on every backend.

#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "support/BasesTest.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
// One row of OPT_PARAM_MEDECIN as lignes() reads it back. num and chaine keep the raw QVariant, so
// a check can tell SQL NULL from 0 or an empty text, as getOptionDefaut does with !l.num.isNull().
// A default-built value, with code 0 and an empty mnemonic, is what ligne() returns when no row
// matches.
struct TLigne {
    int code = 0;
    QString mnemonique;
    int codeMedecin = 0;
    QVariant num;
    QVariant chaine;
};

// The exact text groupeDefautAbsent expects when no default group can be chosen. It is compared
// with QCOMPARE, so every character counts, the \r\n included.
const QString kTexteGroupeAbsent = QStringLiteral(
    "Impossible de déterminer le groupe par défaut.\r\nLe lancement de Taravel est impossible.");
} // namespace

// Qt Test class. Each slot that has a _data companion runs once per row that
// BasesTest::ajouterDonnees adds, and ouvrir() reads the row's "base" column to open that
// database. init and cleanup run around every such run.
class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Every _data function delegates to the same table, so each test repeats on each database it
    // lists.
    void itemCharger_data() { BasesTest::ajouterDonnees(); }
    void itemCharger();
    void sauverNouveauPuisExistant_data() { BasesTest::ajouterDonnees(); }
    void sauverNouveauPuisExistant();
    void sauverAnnule_data() { BasesTest::ajouterDonnees(); }
    void sauverAnnule();
    void sauverApresAutreEcriture_data() { BasesTest::ajouterDonnees(); }
    void sauverApresAutreEcriture();

    void globalCharger_data() { BasesTest::ajouterDonnees(); }
    void globalCharger();
    void groupeDefaut_data() { BasesTest::ajouterDonnees(); }
    void groupeDefaut();
    void groupeDefautAbsent_data() { BasesTest::ajouterDonnees(); }
    void groupeDefautAbsent();
    void findEtGetOption_data() { BasesTest::ajouterDonnees(); }
    void findEtGetOption();
    void ajouter_data() { BasesTest::ajouterDonnees(); }
    void ajouter();
    void getOptionDefaut_data() { BasesTest::ajouterDonnees(); }
    void getOptionDefaut();

    void userCharger_data() { BasesTest::ajouterDonnees(); }
    void userCharger();
    void userAjouter_data() { BasesTest::ajouterDonnees(); }
    void userAjouter();
    void typesTelephone_data() { BasesTest::ajouterDonnees(); }
    void typesTelephone();
    void planLevel_data() { BasesTest::ajouterDonnees(); }
    void planLevel();
    // Has no _data function and never calls ouvrir(), so it runs once, with no database at all.
    void defauts();

private:
    // Each case of a table starts from empty option and group tables.
    void vider();
    // Returns false when no context could be made for the row's base; every caller then returns at
    // once, so that row checks nothing.
    bool ouvrir();
    // An invalid num or chaine becomes a null QVariant of type int or QString, so the column is
    // written as SQL NULL of a matching type and not left unbound.
    void inserer(int code, int codeMedecin, const QString& mnemo, const QVariant& num = QVariant(),
                 const QVariant& chaine = QVariant());
    // The label is "Groupe <code>" and ordre equals the code. estMedecin is written as given;
    // these tests use -1, 0 and 1.
    void insererGroupe(int code, int estMedecin);
    // All rows in code_param_medecin order. The list is empty when the query cannot be opened, so
    // a count check then fails instead of crashing.
    QList<TLigne> lignes();
    // The first row whose mnemonic matches exactly, case included, since QString == compares
    // case-sensitively.
    TLigne ligne(const QString& mnemo);
    // A connection that reaches no database, as after losing the server.
    TCConnexion& perdreLaBase();
    // Checks the indice-th reported error. The expected text goes through TexteErreurApp with the
    // same location, so the framing the application adds is not hard-coded here.
    void verifierErreur(int indice, const QString& texte, const QString& emplacement);
    // These accessors dereference m_ctx, which is null until ouvrir() succeeds and again after
    // cleanup().
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }

    // Only perdreLaBase() creates this, and each call replaces the previous one. cleanup() frees
    // m_ctx before it.
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    std::unique_ptr<TContexteTest> m_ctx;
};

// Runs before each test function and each data row. A stop request left over from earlier would
// otherwise show up in arretDemande() checks.
void TestOptions::init() {
    Application::reinitialiserArret();
}

// Frees the context before the platform doubles. It then clears the stop flag again, since
// groupeDefautAbsent ends with a stop requested.
void TestOptions::cleanup() {
    m_ctx.reset();
    m_plateforme.reset();
    Application::reinitialiserArret();
}

// The type an option names, else the type at the slot's place in the list, else the first.
void TestOptions::typesTelephone() {
    // Three types get ordre 1 to 3 in list order, so 10 is first, 20 second and 30 third.
    // TypeTelPat1 names type 30, which exists; TypeTelPat2 names 99, which does not.
    if (!ouvrir())
        return;
    const QList<QPair<int, QString>> types = {{10, QStringLiteral("Domicile")},
                                              {20, QStringLiteral("Portable")},
                                              {30, QStringLiteral("Travail")}};
    for (int i = 0; i < types.size(); ++i)
        cnx().Execute(QStringLiteral("INSERT INTO REF_TYPE_TELEPHONE (code_type_telephone, "
                                     "lib_type_telephone, ordre, inactif) VALUES (:c, :l, "
                                     ":o, 0)"),
                      false,
                      {{QStringLiteral("c"), types[i].first},
                       {QStringLiteral("l"), types[i].second},
                       {QStringLiteral("o"), i + 1}});
    inserer(1, -1, QStringLiteral("TypeTelPat1"), 30);
    inserer(2, -1, QStringLiteral("TypeTelPat2"), 99);
    // References built on a connection without a database have no type list to fall back on, so
    // even slot 0, whose option names 30, yields nullptr.
    TCReferences sansTypes(perdreLaBase());
    TCGlobaleOption sansCache(cnx(), sansTypes);
    QCOMPARE(sansCache.TypeTelephonePatient(0), nullptr);
    // Drops whatever the failed reference load reported, so it does not mix with the checks that
    // follow.
    messages().vider();
    TCGlobaleOption options(cnx(), ctx().References());
    // Maps nullptr to -1, so a missing type fails the comparison instead of dereferencing null.
    const auto code = [](TCReferenceItem* t) { return t ? t->code : -1; };
    // Slot 0 reads TypeTelPat1 = 30, a known type. Slot 1 reads 99, unknown, so it falls back to
    // position 1, which is 20. Slot 5 has no option and no position 5, so it falls back to the
    // first, 10. Correspondent slot 2 has no option, so it takes position 2, which is 30.
    QCOMPARE(code(options.TypeTelephonePatient(0)), 30);
    QCOMPARE(code(options.TypeTelephonePatient(1)), 20);
    QCOMPARE(code(options.TypeTelephonePatient(5)), 10);
    QCOMPARE(code(options.TypeTelephoneCorrespondant(2)), 30);
}

// Also clears the messages and the stop flag, so each pass of a loop sees only its own reports.
void TestOptions::vider() {
    cnx().Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN"), false);
    cnx().Execute(QStringLiteral("DELETE FROM GLB_GROUPE"), false);
    messages().vider();
    Application::reinitialiserArret();
}

// The fresh database of the row, made the program's connection.
bool TestOptions::ouvrir() {
    // QFETCH requires a "base" column in the current data row; the test aborts if there is none.
    QFETCH(QString, base);
    m_ctx = TContexteTest::surNouvelleBase(base);
    return m_ctx != nullptr;
}

void TestOptions::inserer(int code, int codeMedecin, const QString& mnemo, const QVariant& num,
                          const QVariant& chaine) {
    // Values are bound as named parameters, so apostrophes in mnemonics or texts need no escaping
    // here.
    cnx().Execute(
        QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                       "code_medecin, valeur_num, valeur_chaine) VALUES (:code, :mnemo, :medecin, "
                       ":num, :chaine)"),
        false,
        {{QStringLiteral("code"), code},
         {QStringLiteral("mnemo"), mnemo},
         {QStringLiteral("medecin"), codeMedecin},
         {QStringLiteral("num"), num.isValid() ? num : QVariant(QMetaType::fromType<int>())},
         {QStringLiteral("chaine"),
          chaine.isValid() ? chaine : QVariant(QMetaType::fromType<QString>())}});
}

void TestOptions::insererGroupe(int code, int estMedecin) {
    cnx().Execute(QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe, "
                                 "est_medecin, ordre, inactif) VALUES (:code, :lib, :est, "
                                 ":ordre, 0)"),
                  false,
                  {{QStringLiteral("code"), code},
                   {QStringLiteral("lib"), QStringLiteral("Groupe %1").arg(code)},
                   {QStringLiteral("est"), estMedecin},
                   {QStringLiteral("ordre"), code}});
}

QList<TLigne> TestOptions::lignes() {
    QList<TLigne> resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(
            QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN ORDER BY code_param_medecin"), rs))
        return resultat;
    // Valeur keeps NULL as a null QVariant, while AsInteger and AsString give plain values for the
    // key columns.
    for (; !rs->Eof(); rs->Next())
        resultat.append({rs->AsInteger(QStringLiteral("code_param_medecin")),
                         rs->AsString(QStringLiteral("mnemonique")),
                         rs->AsInteger(QStringLiteral("code_medecin")),
                         rs->Valeur(QStringLiteral("valeur_num")),
                         rs->Valeur(QStringLiteral("valeur_chaine"))});
    return resultat;
}

TLigne TestOptions::ligne(const QString& mnemo) {
    for (const TLigne& l : lignes())
        if (l.mnemonique == mnemo)
            return l;
    return TLigne();
}

// Installs fresh platform doubles, then hands out the context's connection that has no database,
// so any query on it fails.
TCConnexion& TestOptions::perdreLaBase() {
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    return m_ctx->connexionSansBase();
}

void TestOptions::verifierErreur(int indice, const QString& texte, const QString& emplacement) {
    // This guard keeps the index access below in range. A failure here only returns from this
    // helper, and the calling test goes on.
    QVERIFY2(messages().erreurs.size() > indice, "message d'erreur attendu");
    QCOMPARE(messages().erreurs[indice].emplacement, emplacement);
    QCOMPARE(messages().erreurs[indice].texte, TexteErreurApp(nullptr, texte, emplacement));
}

// --- TCOptionItem -------------------------------------------------------------------------

void TestOptions::itemCharger() {
    if (!ouvrir())
        return;
    // Row 1003 has the same mnemonic but is global (-1). Loading for doctor 5 must pick 1001,
    // which shows that the doctor code is part of the key.
    inserer(1001, 5, QStringLiteral("EMAIL_PORT"), 587, QStringLiteral("smtp"));
    inserer(1002, 5, QStringLiteral("EMAIL_VIDE"));
    inserer(1003, -1, QStringLiteral("EMAIL_PORT"), 25);
    inserer(1004, 5, QStringLiteral("L'option"), 3, QStringLiteral("d'accord"));

    TCOptionItem item(cnx());
    // The loaded row fills every field: its key 1001, doctor 5, 587 and "smtp".
    QVERIFY(item.Charger(5, QStringLiteral("EMAIL_PORT"), true));
    QCOMPARE(item.code_param_medecin, 1001);
    QCOMPARE(item.code_medecin, 5);
    QCOMPARE(item.valeur_num, 587);
    QCOMPARE(item.valeur_chaine, QStringLiteral("smtp"));

    // NULL values give 0 and empty.
    QVERIFY(item.Charger(5, QStringLiteral("EMAIL_VIDE"), false));
    QCOMPARE(item.code_param_medecin, 1002);
    QCOMPARE(item.valeur_num, 0);
    QCOMPARE(item.valeur_chaine, QString());

    // An apostrophe in the mnemonic is a value like any other.
    QVERIFY(item.Charger(5, QStringLiteral("L'option"), true));
    QCOMPARE(item.valeur_chaine, QStringLiteral("d'accord"));

    // No row: false, the keys change, the values stay.
    QVERIFY(!item.Charger(-1, QStringLiteral("ABSENTE"), true));
    QCOMPARE(item.mnemonique, QStringLiteral("ABSENTE"));
    QCOMPARE(item.code_medecin, -1);
    QCOMPARE(item.code_param_medecin, 1004);
    QCOMPARE(item.valeur_num, 3);
    // A missing row is not an error: nothing is reported.
    QVERIFY(messages().erreurs.isEmpty());

    // A failing query is reported with the mnemonic.
    TCConnexion& perdue = perdreLaBase();
    TCOptionItem sansBase(perdue);
    QVERIFY(!sansBase.Charger(5, QStringLiteral("EMAIL_PORT"), true));
    const DemandeErreur& e = messages().erreurs.last();
    QCOMPARE(e.emplacement, QStringLiteral("TCOptionItem.Charger"));
    QVERIFY2(e.texte.contains(QStringLiteral("<TCOptionItem.Charger>\r\nErreur au chargement de "
                                             "l'option : EMAIL_PORT\r\nErr : ")),
             qPrintable(e.texte));
    // The failed load leaves no transaction open on that connection.
    QVERIFY(!perdue.DansTransaction());
}

void TestOptions::sauverNouveauPuisExistant() {
    if (!ouvrir())
        return;
    // Apostrophes, accented letters, backslashes, a query fragment, RTF and CRLF must all be
    // stored and read back exactly as written.
    const QStringList textes = {QStringLiteral("L'été à l'hôpital « Saint-Éloi »"),
                                QStringLiteral("C:\\dossier\\n'x\\' -- ; DROP TABLE GLB_GROUPE"),
                                QStringLiteral("{\\rtf1\\ansi Œuvre, cœur, €, ÿ}\r\nligne 2")};
    for (const QString& texte : textes) {
        // Emptied for each text, so lignes() must hold exactly the one row this pass writes.
        vider();
        // Arguments are code 0 (not stored yet), mnemonic, doctor 7, valeur_num -1 and text. With
        // code 0, Sauver inserts and then sets a positive code_param_medecin.
        TCOptionItem item(cnx(), 0, QStringLiteral("PERSO_COU'TEXTE"), 7, -1, texte);
        QVERIFY(item.Sauver(true));
        QVERIFY(item.code_param_medecin > 0);
        QList<TLigne> l = lignes();
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].code, item.code_param_medecin);
        QCOMPARE(l[0].mnemonique, QStringLiteral("PERSO_COU'TEXTE"));
        QCOMPARE(l[0].codeMedecin, 7);
        QCOMPARE(l[0].num.toInt(), -1);
        QCOMPARE(l[0].chaine.toString(), texte);

        // Saved again: the same row is updated.
        const int code = item.code_param_medecin;
        item.valeur_num = 42;
        item.valeur_chaine = texte + QStringLiteral(" (bis)");
        QVERIFY(item.Sauver(false));
        QCOMPARE(item.code_param_medecin, code);
        l = lignes();
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].code, code);
        QCOMPARE(l[0].num.toInt(), 42);
        QCOMPARE(l[0].chaine.toString(), texte + QStringLiteral(" (bis)"));

        // A fresh item reads the row back, so the load path is checked against the updated text
        // too.
        TCOptionItem relu(cnx());
        QVERIFY(relu.Charger(7, QStringLiteral("PERSO_COU'TEXTE"), true));
        QCOMPARE(relu.valeur_chaine, texte + QStringLiteral(" (bis)"));
    }
    QVERIFY(messages().erreurs.isEmpty());
}

// A save inside a unit that rolls back leaves no row, and the item is new again.
void TestOptions::sauverAnnule() {
    if (!ouvrir())
        return;
    // Both values of the flag are tried inside an outer transaction. In both cases the outer
    // Rollback undoes the save, so a save with the flag set does not commit on its own inside a
    // caller's unit.
    for (const bool avecTransaction : {true, false}) {
        vider();
        // item is new (code 0). existant is saved and committed with "avant" before the outer unit
        // starts.
        TCOptionItem item(cnx(), 0, QStringLiteral("FT_FERMERPDF"), 3, -1, QString());
        TCOptionItem existant(cnx(), 0, QStringLiteral("FT_VISUPDF"), 3, 0,
                              QStringLiteral("avant"));
        QVERIFY(existant.Sauver(true));
        const int codeExistant = existant.code_param_medecin;

        // The ticket returned here is what Rollback and Commit take.
        const int ticket = cnx().StartTransaction(QStringLiteral("test"));
        QVERIFY(item.Sauver(avecTransaction));
        QVERIFY(item.code_param_medecin > 0);
        existant.valeur_chaine = QStringLiteral("après");
        QVERIFY(existant.Sauver(avecTransaction));
        cnx().Rollback(ticket);

        // After the rollback, the inserted item is reset to code 0. The updated item keeps its
        // key, and the table holds only existant's row, still "avant".
        QCOMPARE(item.code_param_medecin, 0);
        QCOMPARE(existant.code_param_medecin, codeExistant);
        QList<TLigne> l = lignes();
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].chaine.toString(), QStringLiteral("avant"));

        // Applied again, the item is inserted.
        QVERIFY(item.Sauver(true));
        QVERIFY(item.code_param_medecin > 0);
        QCOMPARE(lignes().size(), 2);
    }
    // An item freed before its unit rolls back is left alone.
    {
        // The item is destroyed inside the unit, before the rollback. The rollback still undoes
        // its insert, and the count stays at 2.
        const int ticket = cnx().StartTransaction(QStringLiteral("test"));
        {
            TCOptionItem ephemere(cnx(), 0, QStringLiteral("EPHEMERE"), 3, 0, QString());
            QVERIFY(ephemere.Sauver(false));
        }
        cnx().Rollback(ticket);
    }
    QCOMPARE(lignes().size(), 2);
    QVERIFY(messages().erreurs.isEmpty());

    // A save that fails inside the caller's unit, without a transaction of its own, marks the
    // unit: what the caller wrote before it is not committed.
    {
        // Both are new items for doctor 3 with valeur_num 1. avant is meant to succeed; tropLong
        // is meant to fail.
        TCOptionItem avant(cnx(), 0, QStringLiteral("AVANT_ECHEC"), 3, 1, QString());
        // A text the database cannot store: no Windows-1252 letter for omega.
        TCOptionItem tropLong(cnx(), 0, QStringLiteral("\u03A9MEGA"), 3, 1, QString());
        const int ticket = cnx().StartTransaction(QStringLiteral("test"));
        QVERIFY(avant.Sauver(false));
        // The failing save asks whether to retry. The scripted answer makes it give up, so Sauver
        // returns false.
        messages().reponses.enqueue(MsgResultat::Non); // "Ré-essayer ?"
        QVERIFY(!tropLong.Sauver(false));
        // The marked unit refuses to commit and throws EErreur. The transaction is closed, avant's
        // insert is undone and its code is back to 0, and the table still has its two rows.
        QVERIFY_THROWS_EXCEPTION(EErreur, cnx().Commit(ticket));
        QVERIFY(!cnx().DansTransaction());
        QCOMPARE(avant.code_param_medecin, 0);
        QCOMPARE(lignes().size(), 2);
        // Only the failed save reports an error; the refused Commit adds none to the message list.
        QCOMPARE(messages().erreurs.size(), 1);
        QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCOptionItem.Sauver"));
    }
}

// An item writes only what changed since it read the row, without reading it again. What it read
// may be out of date: another copy of the option in this program wrote it, another station did,
// or a unit that wrote it rolled back. The value the item holds is stored each time, with no
// message, as when every save read the row first.
void TestOptions::sauverApresAutreEcriture() {
    if (!ouvrir())
        return;
    vider();
    const QString mnemo = QStringLiteral("GESTION_SEXE");
    inserer(1, -1, mnemo, 0, QStringLiteral("texte"));
    // Two items over the same row, each loaded on its own, like two copies of one option.
    TCOptionItem page(cnx()), cache(cnx());
    QVERIFY(page.Charger(-1, mnemo, true));
    QVERIFY(cache.Charger(-1, mnemo, true));

    // The row goes 0, then -1 from cache. page still believes it read 0, yet saving 0 must write
    // it: the row is back to 0.
    cache.valeur_num = -1;
    QVERIFY(cache.Sauver(true));
    QCOMPARE(ligne(mnemo).num.toInt(), -1);
    page.valeur_num = 0; // back to what the page read
    QVERIFY(page.Sauver(true));
    QCOMPARE(ligne(mnemo).num.toInt(), 0);

    // A write outside both items, standing for another station, sets 5 and a new text. page's next
    // save still stores its own 7.
    cnx().Execute(QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET valeur_num = 5, valeur_chaine = "
                                 "'autre poste' WHERE code_param_medecin = 1"),
                  false);
    page.valeur_num = 7;
    QVERIFY(page.Sauver(true));
    QCOMPARE(ligne(mnemo).num.toInt(), 7);

    // The save of 9 is undone by the rollback, so the row reads 7. page still holds 9, and the
    // next save stores it. The final check also shows that the text is again the one page holds,
    // not the one written behind its back.
    const int ticket = cnx().StartTransaction(QStringLiteral("test"));
    page.valeur_num = 9;
    QVERIFY(page.Sauver(false));
    cnx().Rollback(ticket);
    QCOMPARE(ligne(mnemo).num.toInt(), 7);
    QVERIFY(page.Sauver(true));
    const TLigne l = ligne(mnemo);
    QCOMPARE(l.num.toInt(), 9);
    QCOMPARE(l.chaine.toString(), QStringLiteral("texte"));
    // None of these stale reads produces an error or a message.
    QVERIFY(messages().erreurs.isEmpty());
    QVERIFY(messages().messages.isEmpty());
}

// --- TCGlobaleOption ----------------------------------------------------------------------

void TestOptions::globalCharger() {
    if (!ouvrir())
        return;
    // Only GroupeReferant 4 feeds GroupeDefaut. CHAMP_LIBRE_n fills slot n for 0 to 14. Slot 15 is
    // out of range, and "ABC" is not a number. CHAMP_LIBRE_3 is all NULL. Row 1008 is personal.
    // Row 1000 is inserted last but has the lowest key.
    inserer(1001, -1, QStringLiteral("GroupeReferant"), 4);
    inserer(1002, -1, QStringLiteral("CHAMP_LIBRE_0"), 1, QStringLiteral("Profession"));
    inserer(1003, -1, QStringLiteral("CHAMP_LIBRE_14"), 0, QStringLiteral("Dernier"));
    inserer(1004, -1, QStringLiteral("CHAMP_LIBRE_15"), 5, QStringLiteral("Trop loin"));
    inserer(1005, -1, QStringLiteral("CHAMP_LIBRE_ABC"), 2, QStringLiteral("Lettres"));
    inserer(1006, -1, QStringLiteral("CHAMP_LIBRE_3"));
    inserer(1007, -1, QStringLiteral("HPR_CHAINE_TITRE"), QVariant(),
            QStringLiteral("Le %date_jour résultat"));
    inserer(1008, 5, QStringLiteral("LISTE_LIMITE"), 200);
    inserer(1000, -1, QStringLiteral("CHAMP_LIBRE_7"), -1, QStringLiteral("Premier chargé"));

    TCGlobaleOption options(cnx(), ctx().References());
    QVERIFY(options.Charger());
    QCOMPARE(options.GroupeDefaut, 4);
    QCOMPARE(options.ChampsLibres[0].libelle, QStringLiteral("Profession"));
    QCOMPARE(options.ChampsLibres[0].valeur, 1);
    QCOMPARE(options.ChampsLibres[14].libelle, QStringLiteral("Dernier"));
    QCOMPARE(options.ChampsLibres[3].libelle, QString());
    QCOMPARE(options.ChampsLibres[3].valeur, 0);
    QCOMPARE(options.ChampsLibres[7].libelle, QStringLiteral("Premier chargé"));
    QCOMPARE(options.ChampsLibres[7].valeur, -1);
    // Slots that no row names keep an empty label and 0.
    for (int n : {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13}) {
        QCOMPARE(options.ChampsLibres[n].libelle, QString());
        QCOMPARE(options.ChampsLibres[n].valeur, 0);
    }

    // Every global row is an item, in key order; NULL numbers give -1.
    QCOMPARE(options.Count(), 8);
    const QList<int> codes = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007};
    for (int i = 0; i < options.Count(); ++i) {
        QCOMPARE(options.Item(i)->code_param_medecin, codes[i]);
        QCOMPARE(options.Item(i)->code_medecin, -1);
    }
    QCOMPARE(options.Item(4)->mnemonique, QStringLiteral("CHAMP_LIBRE_15"));
    QCOMPARE(options.Item(4)->valeur_num, 5);
    QCOMPARE(options.Item(5)->valeur_chaine, QStringLiteral("Lettres"));
    // Row 1006 is CHAMP_LIBRE_3 with a NULL number. As an item it holds -1, while its slot
    // ChampsLibres[3] holds 0. Row 1007 also has a NULL number, so it holds -1.
    QCOMPARE(options.Item(6)->valeur_num, -1);
    QCOMPARE(options.Item(6)->valeur_chaine, QString());
    QCOMPARE(options.Item(7)->valeur_num, -1);

    // The letters are reported and the load goes on.
    QCOMPARE(messages().erreurs.size(), 1);
    verifierErreur(0,
                   QStringLiteral("Erreur pendant l'analyse du paramètre : CHAMP_LIBRE_ABC\r\n"
                                  "Err : « ABC » n'est pas un nombre entier valide."),
                   QStringLiteral("TCGlobaleOption.Charger"));
    // The bad number blocks nothing: no message box, no stop request and no transaction left open.
    QVERIFY(messages().messages.isEmpty());
    QVERIFY(!Application::arretDemande());
    QVERIFY(!cnx().DansTransaction());
}

// GroupeReferant when it is positive, otherwise the smallest doctor group.
void TestOptions::groupeDefaut() {
    if (!ouvrir())
        return;
    // groupes are (code_groupe, est_medecin) pairs; attendu is the expected GroupeDefaut.
    struct Cas {
        const char* nom;
        QVariant referant; // invalid: no row
        QList<QPair<int, int>> groupes;
        int attendu;
    };
    // Traces: a positive referent 7 wins even though no group 7 exists. Without a referent, groups
    // 9 and 3 carry -1, so the result is 3; groups 1 and 2 are smaller but carry 0 and 1. A
    // referent of 0, NULL or -4 falls back the same way.
    const QList<Cas> cas = {
        {"référent", 7, {{3, -1}}, 7},
        {"sans référent", QVariant(), {{1, 0}, {9, -1}, {3, -1}, {2, 1}}, 3},
        {"référent 0", 0, {{6, -1}, {8, -1}}, 6},
        {"référent NULL", QVariant(QMetaType::fromType<int>()), {{5, -1}}, 5},
        {"référent négatif", -4, {{12, -1}}, 12},
    };
    for (const Cas& c : cas) {
        vider();
        // An invalid referant means no row at all; a null int QVariant inserts the row with a NULL
        // number.
        if (c.referant.isValid())
            inserer(1001, -1, QStringLiteral("GroupeReferant"), c.referant);
        for (const auto& g : c.groupes)
            insererGroupe(g.first, g.second);
        TCGlobaleOption options(cnx(), ctx().References());
        QVERIFY2(options.Charger(), c.nom);
        // On failure, the message names the case and the group actually chosen.
        QVERIFY2(
            options.GroupeDefaut == c.attendu,
            qPrintable(
                QStringLiteral("%1 : %2").arg(QString::fromUtf8(c.nom)).arg(options.GroupeDefaut)));
        QVERIFY2(messages().messages.isEmpty() && !Application::arretDemande(), c.nom);
    }
}

void TestOptions::groupeDefautAbsent() {
    if (!ouvrir())
        return;
    // The only group carries est_medecin 0 and the referent is 0, so no group can be chosen.
    insererGroupe(2, 0);
    inserer(1001, -1, QStringLiteral("GroupeReferant"), 0);
    inserer(1002, -1, QStringLiteral("GED_MAXI"), 10);
    TCGlobaleOption options(cnx(), ctx().References());
    // Charger returns false and shows one message with an Ok button. It asks the application to
    // stop and reports nothing as an error.
    QVERIFY(!options.Charger());
    QCOMPARE(messages().messages.size(), 1);
    QCOMPARE(messages().messages[0].texte, kTexteGroupeAbsent);
    QCOMPARE(messages().messages[0].titre, QStringLiteral("TavAdmin"));
    QCOMPARE(messages().messages[0].boutons, BoutonsMessage::Ok);
    QVERIFY(Application::arretDemande());
    QVERIFY(messages().erreurs.isEmpty());
    QCOMPARE(options.Count(), 2); // loaded all the same
}

void TestOptions::findEtGetOption() {
    if (!ouvrir())
        return;
    // Two global rows and one row for doctor 4.
    inserer(1001, -1, QStringLiteral("GroupeReferant"), 1);
    inserer(1002, -1, QStringLiteral("CHAMP_LIBRE_3"), 2, QStringLiteral("Mutuelle"));
    inserer(1003, 4, QStringLiteral("RCT_TEMPLATE"), 9);

    TCGlobaleOption options(cnx(), ctx().References());
    // Find loads the list first, then compares without regard to case.
    TCOptionItem* trouve = nullptr;
    // The list was never loaded, so Find loads it first: Count becomes 2, the global rows only.
    // The lowercase name still finds CHAMP_LIBRE_3.
    QVERIFY(options.Find(QStringLiteral("champ_libre_3"), trouve));
    QVERIFY(trouve);
    QCOMPARE(trouve->mnemonique, QStringLiteral("CHAMP_LIBRE_3"));
    QCOMPARE(options.Count(), 2);

    // GetOption compares exactly: another in-memory item, never saved.
    TCOptionItem* autre = options.GetOption(QStringLiteral("champ_libre_3"));
    QVERIFY(autre != trouve);
    QCOMPARE(autre->mnemonique, QStringLiteral("champ_libre_3"));
    QCOMPARE(options.Count(), 3);
    // Asking again by either spelling returns the same pointers and adds no item.
    QCOMPARE(options.GetOption(QStringLiteral("CHAMP_LIBRE_3")), trouve);
    QCOMPARE(options.GetOption(QStringLiteral("champ_libre_3")), autre);

    // A row that appeared after the load is found in the database and kept.
    inserer(1004, -1, QStringLiteral("VERROU_PROF"), QVariant(), QStringLiteral("tard"));
    QVERIFY(options.Find(QStringLiteral("VERROU_PROF"), trouve));
    QCOMPARE(trouve->code_param_medecin, 1004);
    QCOMPARE(trouve->valeur_num, -1);
    QCOMPARE(trouve->valeur_chaine, QStringLiteral("tard"));
    QCOMPARE(options.Count(), 4);

    // Personal rows are not global options.
    QVERIFY(!options.Find(QStringLiteral("RCT_TEMPLATE"), trouve));
    QVERIFY(!trouve);

    // GetOption of a missing option: -1, unsaved; of a stored one not loaded: its values.
    TCOptionItem* absente = options.GetOption(QStringLiteral("TypeTelPat1"));
    QCOMPARE(absente->code_param_medecin, 0);
    QCOMPARE(absente->valeur_num, -1);
    QCOMPARE(absente->code_medecin, -1);
    // Inserted after the load, yet GetOption reads it from the database with its stored values.
    inserer(1005, -1, QStringLiteral("TypeTelCor2"), 6, QStringLiteral("x"));
    TCOptionItem* stockee = options.GetOption(QStringLiteral("TypeTelCor2"));
    QCOMPARE(stockee->code_param_medecin, 1005);
    QCOMPARE(stockee->valeur_num, 6);
    QCOMPARE(stockee->valeur_chaine, QStringLiteral("x"));
    QCOMPARE(lignes().size(), 5);
    QVERIFY(messages().erreurs.isEmpty());

    // GetOption does not load the list.
    TCGlobaleOption vide(cnx(), ctx().References());
    vide.GetOption(QStringLiteral("CHAMP_LIBRE_3"));
    QCOMPARE(vide.Count(), 1);
    QCOMPARE(vide.GroupeDefaut, 0);
}

void TestOptions::ajouter() {
    if (!ouvrir())
        return;
    inserer(1001, -1, QStringLiteral("GroupeReferant"), 1);
    inserer(1002, -1, QStringLiteral("PARAM_EXTRAIT"), -1, QStringLiteral("existant"));
    TCGlobaleOption options(cnx(), ctx().References());

    // The match ignores case. The stored row 1002 is returned with its text, and the "autre"
    // passed in is not applied.
    TCOptionItem* item =
        options.Ajouter(QStringLiteral("param_extrait"), QStringLiteral("autre"), true, 0);
    QCOMPARE(item->code_param_medecin, 1002);
    QCOMPARE(item->valeur_chaine, QStringLiteral("existant"));

    // Nothing is stored under this name, so Ajouter inserts a global row with number 3 and the
    // text, and appends the item at the end of the list.
    item = options.Ajouter(QStringLiteral("HPR_CHAINE_TITRE"),
                           QStringLiteral("Le %date_jour résultat %labo du %date_resultat "
                                          "(%utilisateur)"),
                           false, 3);
    QVERIFY(item->code_param_medecin > 0);
    QCOMPARE(options.Item(options.Count() - 1), item);
    // Three rows: the two seeded ones and the inserted one.
    QCOMPARE(lignes().size(), 3);
    const TLigne l = ligne(QStringLiteral("HPR_CHAINE_TITRE"));
    QCOMPARE(l.code, item->code_param_medecin);
    QCOMPARE(l.codeMedecin, -1);
    QCOMPARE(l.num.toInt(), 3);
    QCOMPARE(l.chaine.toString(),
             QStringLiteral("Le %date_jour résultat %labo du %date_resultat (%utilisateur)"));
    QVERIFY(messages().erreurs.isEmpty());
}

void TestOptions::getOptionDefaut() {
    if (!ouvrir())
        return;
    inserer(1001, -1, QStringLiteral("GroupeReferant"), 1);
    TCGlobaleOption options(cnx(), ctx().References());
    // GED_MAXI is absent, so it is created with the default 0 and stored. The row holds a real 0,
    // not NULL, and no text.
    TCOptionItem* item = options.GetOptionDefaut(QStringLiteral("GED_MAXI"), 0);
    QVERIFY(item->code_param_medecin > 0);
    QCOMPARE(lignes().size(), 2);
    const TLigne l = ligne(QStringLiteral("GED_MAXI"));
    QCOMPARE(l.code, item->code_param_medecin);
    QCOMPARE(l.codeMedecin, -1);
    QVERIFY(!l.num.isNull());
    QCOMPARE(l.num.toInt(), 0);
    QVERIFY(l.chaine.toString().isEmpty());

    // The second call finds the item in memory: even with the row gone, nothing is inserted.
    cnx().Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN WHERE code_param_medecin = "
                                 ":code"),
                  false, {{QStringLiteral("code"), item->code_param_medecin}});
    QCOMPARE(options.GetOptionDefaut(QStringLiteral("ged_maxi"), 5), item);
    QCOMPARE(lignes().size(), 1);

    // A stored option keeps its value whatever the default.
    inserer(1002, -1, QStringLiteral("FT_AUTO_CLOTURE"), 0);
    QCOMPARE(options.GetOptionDefaut(QStringLiteral("FT_AUTO_CLOTURE"), -1)->valeur_num, 0);
    QCOMPARE(lignes().size(), 2);
    QVERIFY(messages().erreurs.isEmpty());
}

// --- TCUserOption -------------------------------------------------------------------------

void TestOptions::userCharger() {
    if (!ouvrir())
        return;
    // The rows for doctor 5 are the ones that count. Doctor 6's LISTE_LIMITE 999 and the global
    // FILTRE_COURRIER 4 must not leak in, nor may lowercase nto_synthese 9 override NTO_SYNTHESE
    // 2.
    inserer(1001, 5, QStringLiteral("LISTE_LIMITE"), 200);
    inserer(1002, 5, QStringLiteral("FILTRE_COURRIER"));
    inserer(1003, 5, QStringLiteral("NTO_CONSULTATION"), 0);
    inserer(1004, 5, QStringLiteral("NTO_ORDONNANCE"), 3);
    inserer(1005, 5, QStringLiteral("NTO_SYNTHESE"), 2);
    inserer(1006, 5, QStringLiteral("PLAN_LEVEL1"), 16, QStringLiteral("{\\rtf1 un}"));
    inserer(1007, 5, QStringLiteral("PLAN_LEVEL2"));
    inserer(1008, 5, QStringLiteral("PLAN_LEVEL7"), 20, QStringLiteral("{\\rtf1 sept}"));
    inserer(1009, 5, QStringLiteral("nto_synthese"), 9);
    inserer(1010, 6, QStringLiteral("LISTE_LIMITE"), 999);
    inserer(1011, -1, QStringLiteral("FILTRE_COURRIER"), 4);

    // Built for code_medecin 5, as the rows and checks show.
    TCUserOption options(cnx(), 5, 2);
    options.Charger();
    QCOMPARE(options.ListeLimite, 200);
    // Doctor 5's FILTRE_COURRIER is NULL, and the field ends at 1, the same value the user without
    // rows gets.
    QCOMPARE(options.FiltreCourrier, 1);
    QCOMPARE(options.NtoConsultation, 0);
    QCOMPARE(options.NtoOrdonnance, 3);
    QCOMPARE(options.NtoSynthese, 2); // the mnemonic is compared exactly
    QCOMPARE(options.PlanLevel(1).rtf, QStringLiteral("{\\rtf1 un}"));
    QCOMPARE(options.PlanLevel(1).taille, 16);
    // PLAN_LEVEL2 is all NULL: its slot has no text and size 10. PLAN_LEVEL7 stores 20, yet slot 7
    // reads -1 and no text.
    QCOMPARE(options.PlanLevel(2).rtf, QString());
    QCOMPARE(options.PlanLevel(2).taille, 10);
    QCOMPARE(options.PlanLevel(7).taille, -1);
    QCOMPARE(options.PlanLevel(7).rtf, QString());

    // Nine items, rows 1001 to 1009, the lowercase duplicate included. The rows of doctor 6 and
    // the global row are not loaded.
    QCOMPARE(options.Count(), 9);
    TCOptionItem* item = nullptr;
    // Find ignores case and returns the item itself, whose 20 is kept even though slot 7 shows -1.
    QVERIFY(options.Find(QStringLiteral("plan_level7"), item));
    QCOMPARE(item->valeur_num, 20);
    QVERIFY(options.Find(QStringLiteral("filtre_courrier"), item));
    QCOMPARE(item->valeur_num, 0); // NULL gives 0 for personal items
    QCOMPARE(item->code_medecin, 5);
    QVERIFY(!options.Find(QStringLiteral("ABSENTE"), item));
    QVERIFY(messages().erreurs.isEmpty());

    // A user without rows: the values of the data model.
    TCUserOption sansLigne(cnx(), 8, 2);
    sansLigne.ListeLimite = 5;
    sansLigne.Charger();
    QCOMPARE(sansLigne.ListeLimite, 150);
    QCOMPARE(sansLigne.FiltreCourrier, 1);
    QCOMPARE(sansLigne.Count(), 0);

    // A failing load is reported and leaves the reset values.
    TCConnexion& perdue = perdreLaBase();
    TCUserOption echec(perdue, 5, 2);
    echec.Charger();
    QCOMPARE(echec.ListeLimite, 150);
    // The steps and history classes loaded afterwards report their own failures.
    const DemandeErreur& e = messages().erreurs.first();
    QCOMPARE(e.emplacement, QStringLiteral("TCUserOption.Charger"));
    QVERIFY2(e.texte.contains(QStringLiteral("<TCUserOption.Charger>\r\nErreur au chargement des "
                                             "paramètres personnels\r\nErr : ")),
             qPrintable(e.texte));
    QVERIFY(!perdue.DansTransaction());
}

void TestOptions::userAjouter() {
    if (!ouvrir())
        return;
    inserer(1001, 5, QStringLiteral("PEUT_MODELE"), 0);
    TCUserOption options(cnx(), 5, 2);
    options.Charger();
    // The match ignores case. The stored item 1001 is returned with its 0, and the -1 passed in is
    // not applied.
    TCOptionItem* item = options.Ajouter(5, QStringLiteral("peut_modele"), true, -1, QString());
    QCOMPARE(item->code_param_medecin, 1001);
    QCOMPARE(item->valeur_num, 0);

    // A new option is stored for doctor 5 with number 0 and the text, and joins the list: two
    // items, two rows.
    item = options.Ajouter(5, QStringLiteral("EMAIL_EMET"), true, 0,
                           QStringLiteral("médecin@cabinet.fr"));
    QVERIFY(item->code_param_medecin > 0);
    QCOMPARE(lignes().size(), 2);
    const TLigne l = ligne(QStringLiteral("EMAIL_EMET"));
    QCOMPARE(l.code, item->code_param_medecin);
    QCOMPARE(l.codeMedecin, 5);
    QCOMPARE(l.num.toInt(), 0);
    QCOMPARE(l.chaine.toString(), QStringLiteral("médecin@cabinet.fr"));
    QCOMPARE(options.Count(), 2);
    // A second call under another case returns the same item and inserts no row.
    QCOMPARE(options.Ajouter(5, QStringLiteral("email_emet"), true, 1, QString()), item);
    QCOMPARE(lignes().size(), 2);
}

// Heading samples and sizes: stored values when usable, else the defaults of the level.
void TestOptions::planLevel() {
    if (!ouvrir())
        return;
    // Stored headings: level 1 with size 3 and a text, level 2 with size 18 and an empty text,
    // level 5 with size 5, and level 7 with size 30.
    inserer(1001, 5, QStringLiteral("PLAN_LEVEL1"), 3, QStringLiteral("{\\rtf1 niveau 1}"));
    inserer(1002, 5, QStringLiteral("PLAN_LEVEL2"), 18, QString());
    inserer(1003, 5, QStringLiteral("PLAN_LEVEL5"), 5, QStringLiteral("{\\rtf1 niveau 5}"));
    inserer(1004, 5, QStringLiteral("PLAN_LEVEL7"), 30, QStringLiteral("{\\rtf1 niveau 7}"));
    TCUserOption options(cnx(), 5, 2);
    options.Charger();
    // Supplies the default samples the expected texts are compared with.
    TCDefaultOption defaut;

    struct Cas {
        int niveau;
        int taille;
        QString rtf;
    };
    // Level 1 keeps its text but shows the default size 14. Level 2 keeps its 18 but takes the
    // default text. Level 5 keeps both, and 6 to 9 copy level 5's text with size 10. Level 0,
    // level 10 and level -1 get size 10 and the third default text.
    const QList<Cas> cas = {
        {1, 14, QStringLiteral("{\\rtf1 niveau 1}")}, // size 3 ignored
        {2, 18, defaut.PlanLevelRtfDefaut(2)},        // empty sample
        {3, 10, defaut.PlanLevelRtfDefaut(3)},        // nothing stored
        {5, 5, QStringLiteral("{\\rtf1 niveau 5}")},
        {6, 10, QStringLiteral("{\\rtf1 niveau 5}")}, // 6 to 9 take the level-5 sample
        {7, 10, QStringLiteral("{\\rtf1 niveau 5}")}, // PLAN_LEVEL7 fills no slot
        {9, 10, QStringLiteral("{\\rtf1 niveau 5}")},
        {0, 10, defaut.PlanLevelRtfDefaut(3)},
        {10, 10, defaut.PlanLevelRtfDefaut(3)},
        {-1, 10, defaut.PlanLevelRtfDefaut(3)},
    };
    // On failure, each message names the level and, for sizes, the value obtained.
    for (const Cas& c : cas) {
        QVERIFY2(options.PlanLevelTaille(c.niveau) == c.taille,
                 qPrintable(QStringLiteral("taille du niveau %1 : %2")
                                .arg(c.niveau)
                                .arg(options.PlanLevelTaille(c.niveau))));
        QVERIFY2(options.PlanLevelRtf(c.niveau) == c.rtf,
                 qPrintable(QStringLiteral("texte du niveau %1").arg(c.niveau)));
    }

    // Without any stored heading, level 7 gives the third default sample.
    TCUserOption sansTitres(cnx(), 6, 2);
    sansTitres.Charger();
    QCOMPARE(sansTitres.PlanLevelRtf(7), defaut.PlanLevelRtfDefaut(3));
    QCOMPARE(sansTitres.PlanLevelTaille(1), 14);
    QCOMPARE(sansTitres.PlanLevelTaille(2), 12);
}

void TestOptions::defauts() {
    // Needs no database: the defaults are built in.
    TCDefaultOption d;
    QCOMPARE(d.PlanLevelTailleDefaut(1), 14);
    QCOMPARE(d.PlanLevelTailleDefaut(2), 12);
    QCOMPARE(d.PlanLevelTailleDefaut(3), 10);
    // Level 0 gets 10, the same as level 3, so only levels 1 and 2 differ.
    QCOMPARE(d.PlanLevelTailleDefaut(0), 10);
    QCOMPARE(d.PlanLevelRtfDefaut(1),
             QStringLiteral("{\\rtf1\\ansi\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fprq2 "
                            "Arial;}}\r\n\\viewkind4\\uc1\\pard\\b\\f0\\fs28 T*A*V\\par\r\n}"));
    QCOMPARE(d.PlanLevelRtfDefaut(2),
             QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                            "Arial;}}\r\n\\pard\\f0\\fs24 T*A*V\\par\r\n}"));
    const QString troisieme = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 "
        "Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 T*A*V\\par\r\n}");
    // Each tested level other than 1 and 2, negative levels included, gets the same third sample.
    for (int niveau : {0, 3, 4, 5, 9, -2})
        QCOMPARE(d.PlanLevelRtfDefaut(niveau), troisieme);
}

// Makes main() with a QCoreApplication and no GUI. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
