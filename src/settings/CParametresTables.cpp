/*
 * Builds, once, the fixed list of the parts that make up a practice's settings, and finds a part
 * by its name. Each part gives its name, its database table, its key column, a French label, the
 * columns that name its rows, and its links (a column, the part it points to, a form, and
 * optionally a column and values that must match). A part's name is usually its table's, but two
 * parts both read OPT_PARAM_MEDECIN, split by their filters. In the list, a part always comes
 * after every other part its links name; only FTD_FORMULAIRE and QUE_QUESTIONNAIRE point to
 * themselves.
 */
#include "settings/CParametresTables.h"

namespace {

using Forme = TLienParametre::Forme;

// An empty condition and an empty value list mark a link that holds on every row.
TLienParametre lien(const char* colonne, const char* cible, Forme forme = Forme::Code) {
    return {QString::fromLatin1(colonne), QString::fromLatin1(cible), forme, QString(), {}};
}

// The link's column points to the target only for rows whose condition column holds one of the
// values. For example, valeur_num names a GLB_GROUPE row only where mnemonique is
// "GroupeReferant".
TLienParametre lienSi(const char* colonne, const char* cible, const char* condition,
                      const QStringList& valeurs, Forme forme = Forme::Code) {
    return {QString::fromLatin1(colonne), QString::fromLatin1(cible), forme,
            QString::fromLatin1(condition), valeurs};
}

QStringList noms(const char* liste) {
    // Empty pieces are dropped: "nom,prenom" gives {"nom", "prenom"}, and "" gives an empty list.
    return QString::fromLatin1(liste).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

TTableParametres table(const char* nom, const char* cle, const char* libelle,
                       const char* identite) {
    TTableParametres t;
    t.nom = t.table = QString::fromLatin1(nom);
    t.cle = QString::fromLatin1(cle);
    // Only the label is read as UTF-8, because labels carry accents such as "Types de téléphone";
    // names of tables and columns are plain ASCII.
    t.libelle = QString::fromUtf8(libelle);
    t.identite = noms(identite);
    return t;
}

// A reference table: a label names its rows.
TTableParametres reference(const char* nom, const char* cle, const char* colonneLibelle,
                           const char* libelle) {
    // The column comes before the label here but after it in table(), so the two are swapped on
    // the way through; mixing them up would make a label name the rows.
    return table(nom, cle, libelle, colonneLibelle);
}

// Both bounds are included: ("TypeTelPat", 1, 4) gives TypeTelPat1 to TypeTelPat4. When premier is
// greater than dernier, the list is empty.
QStringList mnemoniques(const QString& prefixe, int premier, int dernier) {
    QStringList l;
    for (int n = premier; n <= dernier; ++n)
        l << prefixe + QString::number(n);
    return l;
}

TTableParametres optionsCabinet() {
    TTableParametres t = table("OPT_PARAM_MEDECIN_CABINET", "code_param_medecin",
                               "Options du cabinet", "mnemonique");
    t.table = QStringLiteral("OPT_PARAM_MEDECIN");
    // The practice's own options are the rows with code_medecin -1. code_medecin is left out of
    // the file and held fixed at -1, so it matches this filter.
    t.filtre = QStringLiteral("code_medecin = -1");
    t.fixes = {{QStringLiteral("code_medecin"), -1}};
    t.exclues = {QStringLiteral("code_medecin")};
    t.optionsSecretes = true;
    const QString m = QStringLiteral("mnemonique");
    t.liens = {
        lienSi("valeur_num", "GLB_GROUPE", "mnemonique", {QStringLiteral("GroupeReferant")}),
        lienSi("valeur_num", "REF_TYPE_TELEPHONE", "mnemonique",
               mnemoniques(QStringLiteral("TypeTelPat"), 1, 4) +
                   mnemoniques(QStringLiteral("TypeTelCor"), 1, 4)),
        lienSi("valeur_num", "COU_MODELE_COURRIER", "mnemonique", {QStringLiteral("RCT_TEMPLATE")}),
        lienSi("valeur_num", "QUE_QUESTION", "mnemonique",
               {QStringLiteral("HPR_QNOM"), QStringLiteral("HPR_QPRENOM"),
                QStringLiteral("HPR_QDATE")}),
    };
    return t;
}

TTableParametres optionsUtilisateurs() {
    TTableParametres t = table("OPT_PARAM_MEDECIN_UTILISATEURS", "code_param_medecin",
                               "Options des utilisateurs", "code_medecin,mnemonique");
    // Shares its table with the practice's options; "code_medecin > 0" keeps the two parts from
    // taking the same rows.
    t.table = QStringLiteral("OPT_PARAM_MEDECIN");
    // The doctor last in charge changes at every login: the state of a session, not a setting.
    t.filtre = QStringLiteral("code_medecin > 0 AND (mnemonique IS NULL OR mnemonique <> "
                              "'DERNIER_RESPONSABLE')");
    t.utilisateurs = true;
    t.optionsSecretes = true;
    // A row is named by its user and its mnemonique. Under LISTE_RESPONSABLES and the other listed
    // mnemonique, valeur_chaine holds a list of GLB_MEDECIN codes.
    t.liens = {
        lien("code_medecin", "GLB_MEDECIN"),
        lienSi("valeur_chaine", "GLB_MEDECIN", "mnemonique",
               {QStringLiteral("LISTE_RESPONSABLES"), QStringLiteral("RECETTTE_ACTIVE")},
               Forme::ListeCodes),
    };
    return t;
}

TTableParametres utilisateurs() {
    TTableParametres t = table("GLB_MEDECIN", "code_medecin", "Utilisateurs", "nom,prenom");
    t.utilisateurs = true;
    // Passwords never leave the practice; the card's prints and the session's state are the
    // station's, not settings.
    t.exclues = noms("mot_passe_medecin,mot_passe_secretaire,connected,dernier_responsable,"
                     "cps_empreinte,cps_empreinte2");
    // Each of the four phone columns points to a phone type.
    t.liens = {lien("code_groupe", "GLB_GROUPE"), lien("type_tel1", "REF_TYPE_TELEPHONE"),
               lien("type_tel2", "REF_TYPE_TELEPHONE"), lien("type_tel3", "REF_TYPE_TELEPHONE"),
               lien("type_tel4", "REF_TYPE_TELEPHONE")};
    return t;
}

// Users and the parts that depend on them are flagged utilisateurs, and the flag marks them alone.
// The order follows the links: groups and phone types come before users, and users come before
// rights, keys and templates.
QList<TTableParametres> construire() {
    QList<TTableParametres> l;
    l << table("GLB_GROUPE", "code_groupe", "Groupes d'utilisateurs", "lib_groupe");
    l << reference("REF_TYPE_TELEPHONE", "code_type_telephone", "lib_type_telephone",
                   "Types de téléphone");
    l << utilisateurs();
    TTableParametres acl = table("ACL_MEDECIN", "code_acl_medecin", "Droits d'accès",
                                 "code_medecin,code_medauth,code_groupe");
    acl.utilisateurs = true;
    acl.liens = {lien("code_medecin", "GLB_MEDECIN"), lien("code_medauth", "GLB_MEDECIN"),
                 lien("code_groupe", "GLB_GROUPE")};
    l << acl;
    l << reference("REF_CIVILITE", "code_civilite", "lib_civilite", "Civilités");
    l << table("REF_VILLE", "code_ville", "Villes", "code_postal,ville");
    l << reference("GED_CATEGORIE", "code_categorie", "lib_categorie", "Catégories de documents");
    l << reference("REF_TYPE_COLLATERAUX", "code_type_collateraux", "libelle",
                   "Types de collatéraux");
    l << reference("REF_COR_FONCTION", "code_cor_fonction", "lib_cor_fonction",
                   "Fonctions des correspondants");
    l << reference("REF_PROFESSION", "code_profession", "lib_profession", "Professions");
    l << reference("REF_TYPE_CONTRAT", "code_type_contrat", "lib_type_contrat", "Types de contrat");
    l << reference("REF_STATUTDOS", "code_statut", "lib_statut", "Statuts de dossier");
    l << reference("RCT_MODE_REGLEMENT", "code_mode_reglement", "libelle", "Modes de règlement");
    l << reference("RCT_BANQUE", "code_banque", "raison_sociale", "Banques");
    TTableParametres cles =
        table("RCT_CLE_ACTE", "code_cle_acte", "Clés d'actes", "code_medecin,libelle");
    // proprietaire names the column that holds the row's user. The same column is also a link to
    // GLB_MEDECIN and part of the row's name.
    cles.proprietaire = QStringLiteral("code_medecin");
    cles.liens = {lien("code_medecin", "GLB_MEDECIN")};
    l << cles;
    l << table("ANT_ANTECEDENT", "code_antecedent", "Bibliothèque d'antécédents", "libelle");
    TTableParametres classes = table("ANT_CLASSE", "code_classe", "Classes d'antécédents",
                                     "code_groupe,code_medecin,libelle");
    classes.proprietaire = QStringLiteral("code_medecin");
    classes.liens = {lien("code_groupe", "GLB_GROUPE"), lien("code_medecin", "GLB_MEDECIN")};
    l << classes;
    TTableParametres membres = table("ANT_TC_ANTECEDENT_CLASSE", "code_tc",
                                     "Antécédents des classes", "code_classe,code_antecedent");
    membres.liens = {lien("code_classe", "ANT_CLASSE"), lien("code_antecedent", "ANT_ANTECEDENT")};
    l << membres;
    TTableParametres questions = table("QUE_QUESTION", "code_question", "Questions", "libelle");
    questions.liens = {lien("question_user_group", "GLB_GROUPE")};
    l << questions;
    TTableParametres questionnaires =
        table("QUE_QUESTIONNAIRE", "code_questionnaire", "Questionnaires", "libelle");
    // A questionnaire's sous_questionnaire holds a list of other questionnaires' codes, so this
    // part points to itself.
    questionnaires.liens = {lien("sous_questionnaire", "QUE_QUESTIONNAIRE", Forme::ListeCodes)};
    l << questionnaires;
    TTableParametres qq = table("QUE_TC_QUESTIONNAIRE_QUESTION", "code_tc",
                                "Questions des questionnaires", "code_questionnaire,code_question");
    qq.liens = {lien("code_questionnaire", "QUE_QUESTIONNAIRE"),
                lien("code_question", "QUE_QUESTION")};
    l << qq;
    TTableParametres formulaires =
        table("FTD_FORMULAIRE", "code_formulaire", "Formulaires", "nom,no_version");
    // Both columns point back into FTD_FORMULAIRE. A form is named by its name and its no_version.
    formulaires.liens = {lien("code_original", "FTD_FORMULAIRE"),
                         lien("code_page_maitre", "FTD_FORMULAIRE")};
    l << formulaires;
    TTableParametres modeles =
        table("COU_MODELE_COURRIER", "code_modele_courrier", "Modèles de courrier", "libelle");
    modeles.proprietaire = QStringLiteral("code_medecin");
    // The day a template was last used is the other program's record of its use.
    modeles.exclues = {QStringLiteral("date_usage")};
    modeles.liens = {lien("code_medecin", "GLB_MEDECIN"), lien("code_groupe", "GLB_GROUPE")};
    l << modeles;
    TTableParametres types = table("CON_TYPE_CONSULTATION", "code_type_cons", "Consultations types",
                                   "code_groupe,libelle");
    types.liens = {lien("code_groupe", "GLB_GROUPE")};
    l << types;
    TTableParametres taches = table("CON_SCRIPT", "code_script", "Tâches des consultations types",
                                    "code_type_cons,ordre");
    // code_element points to a different part depending on type_element: 1 a letter template, 3 a
    // form, 5 a questionnaire. Any other value makes no link.
    taches.liens = {
        lien("code_type_cons", "CON_TYPE_CONSULTATION"),
        lienSi("code_element", "COU_MODELE_COURRIER", "type_element", {QStringLiteral("1")}),
        lienSi("code_element", "FTD_FORMULAIRE", "type_element", {QStringLiteral("3")}),
        lienSi("code_element", "QUE_QUESTIONNAIRE", "type_element", {QStringLiteral("5")}),
    };
    l << taches;
    l << table("OPT_INTERFACE", "code_interface", "Passerelles", "mnemonique");
    TTableParametres nomenclatures =
        table("REF_NOMENCLATURE", "code_nomcl", "Nomenclatures des passerelles",
              "code_passerelle,nomenclature,code_element");
    nomenclatures.liens = {lien("code_passerelle", "OPT_INTERFACE")};
    l << nomenclatures;
    TTableParametres logins =
        table("SIG_MEDECIN", "code_sig_medecin",
              "Identifiants des utilisateurs dans les passerelles", "code_medecin,code_interface");
    logins.utilisateurs = true;
    logins.exclues = {QStringLiteral("mot_de_passe")};
    logins.liens = {lien("code_medecin", "GLB_MEDECIN"), lien("code_interface", "OPT_INTERFACE")};
    l << logins;
    TTableParametres raccourcis = table("OPT_RACCOURCI", "code_raccourci", "Raccourcis", "libelle");
    // groups and users hold their codes as a comma-separated list (ListeVirgules), unlike the
    // ListeCodes columns.
    raccourcis.liens = {lien("groups", "GLB_GROUPE", Forme::ListeVirgules),
                        lien("users", "GLB_MEDECIN", Forme::ListeVirgules)};
    l << raccourcis;
    TTableParametres filtres =
        table("PAR_FILTRE", "code_filtre", "Filtres de patients", "code_medecin,libelle");
    filtres.proprietaire = QStringLiteral("code_medecin");
    filtres.liens = {lien("code_medecin", "GLB_MEDECIN")};
    l << filtres;
    TTableParametres details =
        table("PAR_FILTRE_DETAILS", "code_item_filtre", "Critères des filtres", "code_filtre");
    // The filter code alone does not tell a filter's criteria apart, so kRang is added to the
    // name, with rangDans set to code_filtre.
    details.identite << kRang;
    details.rangDans = QStringLiteral("code_filtre");
    details.liens = {lien("code_filtre", "PAR_FILTRE")};
    l << details;
    TTableParametres listes =
        table("PAR_LISTE_PATIENT", "code_liste_patient", "Listes de patients", "libelle");
    // "inactif" holds the form the list opens.
    listes.liens = {lien("code_filtre", "PAR_FILTRE"), lien("inactif", "FTD_FORMULAIRE")};
    l << listes;
    TTableParametres colonnes =
        table("PAR_LISTE_COLONNE", "code_colonne", "Colonnes des listes de patients",
              "code_liste_patient,ordre");
    colonnes.liens = {lien("code_liste_patient", "PAR_LISTE_PATIENT")};
    l << colonnes;
    // The two option parts come last. Both point into parts listed before them.
    l << optionsCabinet();
    l << optionsUtilisateurs();
    return l;
}

} // namespace

const QList<TTableParametres>& TablesParametres() {
    // The list is built on the first call only, and C++ makes that first build thread-safe.
    // References and pointers into it stay valid for the rest of the program.
    static const QList<TTableParametres> tables = construire();
    return tables;
}

const TTableParametres* TableParametres(const QString& nom) {
    // Searches by part name, not by database table, and returns the first match.
    // "OPT_PARAM_MEDECIN_CABINET" finds a part, while "OPT_PARAM_MEDECIN" finds none and gives
    // nullptr.
    for (const TTableParametres& t : TablesParametres())
        if (t.nom == nom)
            return &t;
    return nullptr;
}
