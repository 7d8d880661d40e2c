/*
 * Fills a new database with the demo practice through TChargeur. TChargeur keeps one TInsertion
 * per table, created on that table's first row, and draws each row's key from m_cles before
 * handing the row over. ChargerSocle writes the base groups, the two system accounts and the
 * referent group option. ChargerCabinet then loads references, users, rights, history,
 * questionnaires, forms, templates, consultation types, gateways, shortcuts, accounting, patient
 * lists, options, screens and work rows, passing each step keys returned by earlier ones.
 * ChargerVolumes adds generated towns, users and history labels. Rows go in dependency order
 * because later rows store earlier keys.
 */
#include "setup/Demo.h"

#include "setup/DonneesDemo.h"
#include "setup/ModelesDemo.h"

#include "core/Erreur.h"

#include <QDate>
#include <QDateTime>

// The key column must come first in colonnes and be left out of valeurs: the key from
// m_cles.suivante(table) is put in front, so valeurs holds one value fewer than colonnes. A
// table's TInsertion is built from the colonnes of its first call and reused afterwards. Every
// later call for that table must therefore pass the same columns in the same order, because later
// lists are ignored. The key is returned so callers can store it in later rows.
int TChargeur::ajouter(const QString& table, const QStringList& colonnes,
                       const QVariantList& valeurs) {
    auto& insertion = m_insertions[table];
    if (!insertion)
        insertion = std::make_unique<TInsertion>(m_connexion, table, colonnes);
    const int cle = m_cles.suivante(table);
    QVariantList ligne;
    ligne.reserve(valeurs.size() + 1);
    ligne.append(cle);
    ligne.append(valeurs);
    insertion->inserer(ligne);
    return cle;
}

// Calls vider on the insertion of every table that received at least one row through ajouter.
void TChargeur::vider() {
    for (auto& [table, insertion] : m_insertions)
        insertion->vider();
}

namespace Demo {

namespace {

// A null QVariant, used for columns that get no value at all rather than an empty text or 0.
const QVariant kNull;

// Column lists, key first.
const QStringList kGroupe = {QStringLiteral("code_groupe"), QStringLiteral("lib_groupe"),
                             QStringLiteral("est_medecin"), QStringLiteral("ordre"),
                             QStringLiteral("inactif")};
const QStringList kOption = {QStringLiteral("code_param_medecin"), QStringLiteral("mnemonique"),
                             QStringLiteral("code_medecin"), QStringLiteral("valeur_num"),
                             QStringLiteral("valeur_chaine")};
// 35 columns for GLB_MEDECIN, key first; ajouterUtilisateur passes its 34 values in exactly this
// order.
const QStringList kMedecin =
    QStringLiteral(
        "code_medecin,nom,prenom,titre,titre_suite,initiales,code_groupe,adresse,code_postal,ville,"
        "telephone1,type_tel1,telephone2,type_tel2,telephone3,type_tel3,telephone4,type_tel4,e_"
        "mail,"
        "mot_passe_medecin,mot_passe_secretaire,est_medecin,connected,dernier_responsable,inactif,"
        "info_pers1,info_pers2,info_pers3,info_pers4,adeli,ref_interface,cps_empreinte,cps_numero,"
        "est_remplacant,cps_empreinte2")
        .split(QLatin1Char(','));

// Splits a comma-separated list without trimming, so lists must contain no blanks around the
// commas.
QStringList colonnes(const char* liste) {
    return QString::fromLatin1(liste).split(QLatin1Char(','));
}

// Brace-initialised in field order, so the user lists in chargerUtilisateurs, ChargerSocle and
// chargerUtilisateursVolume depend on this order. A user with a work telephone also gets the
// practice address.
struct Utilisateur {
    QString nom, prenom, titre, titreSuite, initiales;
    int groupe;
    int estMedecin; // -1 doctor, -9 not a doctor, 0 as the group says
    bool remplacant = false;
    bool inactif = false;
    QString telephone, portable, email, adeli, refInterface;
};

// Codes of the telephone types inserted by chargerReferences, in this order.
enum TypeTel { Domicile = 1, Portable, Travail, Fax, Secretariat, Urgence };

// telephone1 holds the work number and telephone2 the mobile. Each gets its TypeTel code only when
// the number is set, otherwise NULL; slots 3 and 4 stay empty with NULL types. The address, postal
// code and town are written only when telephone is set, so a user with just a mobile gets none.
// inactif and est_remplacant become -1 or 0, and cps_numero is 0.
int ajouterUtilisateur(TChargeur& c, const Utilisateur& u) {
    // The stored password stays empty: the first login defines it.
    const bool aTel = !u.telephone.isEmpty();
    const bool aPortable = !u.portable.isEmpty();
    return c.ajouter(QStringLiteral("GLB_MEDECIN"), kMedecin,
                     {u.nom,
                      u.prenom,
                      u.titre,
                      u.titreSuite,
                      u.initiales,
                      u.groupe,
                      aTel ? QStringLiteral("14 rue Pasteur") : QString(),
                      aTel ? QStringLiteral("69007") : QString(),
                      aTel ? QStringLiteral("LYON") : QString(),
                      u.telephone,
                      aTel ? QVariant(Travail) : kNull,
                      u.portable,
                      aPortable ? QVariant(Portable) : kNull,
                      QString(),
                      kNull,
                      QString(),
                      kNull,
                      u.email,
                      QString(),
                      QString(),
                      u.estMedecin,
                      QString(),
                      QString(),
                      u.inactif ? -1 : 0,
                      QString(),
                      QString(),
                      QString(),
                      QString(),
                      u.adeli,
                      u.refInterface,
                      QString(),
                      0,
                      u.remplacant ? -1 : 0,
                      QString()});
}

// One OPT_PARAM_MEDECIN row. medecin is a user key, or -1 in the callers loading practice-wide
// options. num and chaine default to NULL.
void ajouterOption(TChargeur& c, int medecin, const QString& mnemonique, const QVariant& num,
                   const QVariant& chaine = QVariant()) {
    c.ajouter(QStringLiteral("OPT_PARAM_MEDECIN"), kOption, {mnemonique, medecin, num, chaine});
}

// Generic reference table: key, label, ordre, inactif.
QList<int> ajouterReferences(TChargeur& c, const QString& table, const QString& cle,
                             const QString& libelle, const QStringList& libelles,
                             const QStringList& inactifs = {}) {
    // ordre counts from 1 in list order, and a label found in inactifs gets inactif -1. The
    // table's column list is fixed here from cle and libelle, so any table loaded through this
    // helper must only ever be loaded through it. Keys are returned in list order.
    QList<int> codes;
    int ordre = 0;
    for (const QString& l : libelles)
        codes.append(c.ajouter(table,
                               {cle, libelle, QStringLiteral("ordre"), QStringLiteral("inactif")},
                               {l, ++ordre, inactifs.contains(l) ? -1 : 0}));
    return codes;
}

void chargerReferences(TChargeur& c) {
    // Loaded in the order of the TypeTel enum, whose values the user and option rows store as
    // telephone type codes.
    ajouterReferences(c, QStringLiteral("REF_TYPE_TELEPHONE"),
                      QStringLiteral("code_type_telephone"), QStringLiteral("lib_type_telephone"),
                      {QStringLiteral("Domicile"), QStringLiteral("Portable"),
                       QStringLiteral("Travail"), QStringLiteral("Fax"),
                       QStringLiteral("Secrétariat"), QStringLiteral("Bip / Urgence")},
                      {QStringLiteral("Bip / Urgence")});
    const QStringList civ =
        colonnes("code_civilite,lib_civilite,code_sexe,type_civilite,ordre,inactif");
    // Each row follows civ after the key: label, code_sexe, type_civilite, ordre, inactif. Only
    // the third title is inactive.
    const QList<QVariantList> civilites = {
        {QStringLiteral("Monsieur"), 1, 3, 1, 0},      {QStringLiteral("Madame"), 2, 3, 2, 0},
        {QStringLiteral("Mademoiselle"), 2, 1, 3, -1}, {QStringLiteral("Enfant"), 0, 1, 4, 0},
        {QStringLiteral("Docteur"), 0, 2, 5, 0},       {QStringLiteral("Professeur"), 0, 2, 6, 0},
        {QStringLiteral("Maître"), 0, 2, 7, 0},        {QStringLiteral("Laboratoire"), 0, 2, 8, 0}};
    for (const QVariantList& v : civilites)
        c.ajouter(QStringLiteral("REF_CIVILITE"), civ, v);
    // Every town from DonneesDemo gets its own key, even when two towns share a postal code.
    for (const DonneesDemo::Ville& v : DonneesDemo::Villes())
        c.ajouter(QStringLiteral("REF_VILLE"), colonnes("code_ville,code_postal,ville"),
                  {v.codePostal, v.nom});
    ajouterReferences(
        c, QStringLiteral("GED_CATEGORIE"), QStringLiteral("code_categorie"),
        QStringLiteral("lib_categorie"),
        {QStringLiteral("Biologie"), QStringLiteral("Imagerie"), QStringLiteral("Courriers reçus"),
         QStringLiteral("Comptes rendus opératoires"), QStringLiteral("Électrocardiogrammes"),
         QStringLiteral("Administratif"), QStringLiteral("Photos")},
        {QStringLiteral("Photos")});
    ajouterReferences(c, QStringLiteral("REF_TYPE_COLLATERAUX"),
                      QStringLiteral("code_type_collateraux"), QStringLiteral("libelle"),
                      {QStringLiteral("Père"), QStringLiteral("Mère"), QStringLiteral("Frère"),
                       QStringLiteral("Sœur"), QStringLiteral("Fils"), QStringLiteral("Fille"),
                       QStringLiteral("Conjoint(e)"), QStringLiteral("Grand-parent"),
                       QStringLiteral("Tuteur légal")});
    ajouterReferences(c, QStringLiteral("REF_COR_FONCTION"), QStringLiteral("code_cor_fonction"),
                      QStringLiteral("lib_cor_fonction"),
                      {QStringLiteral("Cardiologue"), QStringLiteral("Pneumologue"),
                       QStringLiteral("Dermatologue"), QStringLiteral("Radiologue"),
                       QStringLiteral("Gynécologue"), QStringLiteral("Ophtalmologiste"),
                       QStringLiteral("Psychiatre"), QStringLiteral("Chirurgien orthopédiste"),
                       QStringLiteral("Masseur-kinésithérapeute"), QStringLiteral("Infirmier(ère)"),
                       QStringLiteral("Pharmacien"), QStringLiteral("Laboratoire d'analyses"),
                       QStringLiteral("Centre hospitalier")});
    ajouterReferences(c, QStringLiteral("REF_PROFESSION"), QStringLiteral("code_profession"),
                      QStringLiteral("lib_profession"), DonneesDemo::Professions());
    ajouterReferences(c, QStringLiteral("REF_TYPE_CONTRAT"), QStringLiteral("code_type_contrat"),
                      QStringLiteral("lib_type_contrat"),
                      {QStringLiteral("Mutuelle"), QStringLiteral("Complémentaire santé solidaire"),
                       QStringLiteral("ALD exonérante"), QStringLiteral("AME"),
                       QStringLiteral("Accident du travail"), QStringLiteral("Invalidité"),
                       QStringLiteral("Maternité"), QStringLiteral("CMU-C")},
                      {QStringLiteral("CMU-C")});
    ajouterReferences(c, QStringLiteral("REF_STATUTDOS"), QStringLiteral("code_statut"),
                      QStringLiteral("lib_statut"),
                      {QStringLiteral("Actif"), QStringLiteral("Déménagé"),
                       QStringLiteral("Décédé"), QStringLiteral("Changement de médecin traitant"),
                       QStringLiteral("Archivé")});
}

// Adds the Paramédical group, then eight users. The returned keys keep list order, and later steps
// read them by index: 0 to 2 doctors (the third with est_medecin 0, left to the group), 3 the
// replacement, 4 the inactive one, 5 and 6 the secretaries, 7 the nurse.
QList<int> chargerUtilisateurs(TChargeur& c) {
    c.ajouter(QStringLiteral("GLB_GROUPE"), kGroupe, {QStringLiteral("Paramédical"), 0, 3, 0});
    const QList<Utilisateur> utilisateurs = {
        {QStringLiteral("LEFEBVRE"), QStringLiteral("Anne"), QStringLiteral("Docteur"),
         QStringLiteral("Médecin généraliste - Médecine du sport"), QStringLiteral("AL"),
         GroupeMedecins, -1, false, false, QStringLiteral("04 78 12 34 56"),
         QStringLiteral("06 12 34 56 78"), QStringLiteral("dr.lefebvre@cabinet-du-parc.fr"),
         QStringLiteral("691012345"), QStringLiteral("ALEFEBVRE")},
        {QStringLiteral("MOREAU"), QStringLiteral("Philippe"), QStringLiteral("Docteur"),
         QStringLiteral("Médecin généraliste"), QStringLiteral("PM"), GroupeMedecins, -1, false,
         false, QStringLiteral("04 78 12 34 57"), QStringLiteral("06 23 45 67 89"),
         QStringLiteral("dr.moreau@cabinet-du-parc.fr"), QStringLiteral("691023456"),
         QStringLiteral("PMOREAU")},
        {QStringLiteral("NGUYEN"), QStringLiteral("Claire"), QStringLiteral("Docteur"),
         QStringLiteral("Médecin généraliste - Pédiatrie"), QStringLiteral("CN"), GroupeMedecins, 0,
         false, false, QStringLiteral("04 78 12 34 58"), QString(),
         QStringLiteral("dr.nguyen@cabinet-du-parc.fr"), QStringLiteral("691034567"),
         QStringLiteral("CNGUYEN")},
        {QStringLiteral("GARNIER"), QStringLiteral("Julien"), QStringLiteral("Docteur"),
         QStringLiteral("Médecin remplaçant"), QStringLiteral("JG"), GroupeMedecins, -1, true,
         false, QString(), QStringLiteral("06 34 56 78 90"),
         QStringLiteral("julien.garnier@remplacant.fr"), QStringLiteral("691045678"), QString()},
        {QStringLiteral("ROUX"), QStringLiteral("Bernard"), QStringLiteral("Docteur"),
         QStringLiteral("Médecin généraliste (retraité)"), QStringLiteral("BR"), GroupeMedecins, -1,
         false, true, QString(), QString(), QString(), QStringLiteral("690987654"), QString()},
        {QStringLiteral("MARTIN"), QStringLiteral("Sylvie"), QString(),
         QStringLiteral("Secrétaire médicale"), QStringLiteral("SM"), GroupeSecretariat, -9, false,
         false, QStringLiteral("04 78 12 34 50"), QString(),
         QStringLiteral("secretariat@cabinet-du-parc.fr"), QString(), QString()},
        {QStringLiteral("PETIT"), QStringLiteral("Laura"), QString(),
         QStringLiteral("Secrétaire médicale"), QStringLiteral("LP"), GroupeSecretariat, -9, false,
         false, QStringLiteral("04 78 12 34 50"), QString(), QString(), QString(), QString()},
        {QStringLiteral("BLANC"), QStringLiteral("Hélène"), QStringLiteral("Madame"),
         QStringLiteral("Infirmière diplômée d'État"), QStringLiteral("HB"), GroupeParamedical, -9,
         false, false, QString(), QStringLiteral("06 45 67 89 01"), QString(), QString(),
         QString()},
    };
    QList<int> codes;
    for (const Utilisateur& u : utilisateurs)
        codes.append(ajouterUtilisateur(c, u));
    return codes;
}

// codes: LEFEBVRE, MOREAU, NGUYEN, GARNIER, ROUX, MARTIN, PETIT, BLANC.
void chargerDroits(TChargeur& c, const QList<int>& u) {
    const QStringList acl = colonnes("code_acl_medecin,code_medecin,code_medauth,code_groupe");
    // Each of the first three doctors grants the first secretary (u[5]) and the replacement (u[3])
    // by user, then the doctors group as a whole. The unused one of code_medauth and code_groupe
    // is set to 0. Only the first doctor also grants the second secretary.
    for (int medecin : {u[0], u[1], u[2]}) {
        c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {medecin, u[5], 0});
        c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {medecin, u[3], 0});
        c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {medecin, 0, GroupeMedecins});
    }
    c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {u[0], u[6], 0});
}

QList<int> chargerAntecedents(TChargeur& c, int medecinPrive) {
    QList<int> codes;
    QHash<QString, int> parLibelle;
    // One ANT_ANTECEDENT row per label, remembered by label so the classes below can be written
    // with labels instead of keys. If the list held a label twice, the later key would win.
    for (const QString& a : DonneesDemo::Antecedents()) {
        const int code =
            c.ajouter(QStringLiteral("ANT_ANTECEDENT"), colonnes("code_antecedent,libelle"), {a});
        codes.append(code);
        parLibelle.insert(a, code);
    }
    struct Classe {
        QString libelle;
        QVariant groupe, medecin;
        QStringList membres;
    };
    // Each class belongs either to a group with a NULL user or, for the sport class, to
    // medecinPrive with a NULL group. Some labels sit in several classes, which gives one link row
    // per class.
    const QList<Classe> classes = {
        {QStringLiteral("Cardio-vasculaire"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Hypertension artérielle"), QStringLiteral("Fibrillation auriculaire"),
          QStringLiteral("Insuffisance cardiaque"), QStringLiteral("Infarctus du myocarde"),
          QStringLiteral("Angor stable"), QStringLiteral("Thrombose veineuse profonde"),
          QStringLiteral("Embolie pulmonaire"), QStringLiteral("Varices des membres inférieurs")}},
        {QStringLiteral("Endocrinologie - Métabolisme"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Diabète de type 2"), QStringLiteral("Diabète de type 1"),
          QStringLiteral("Dyslipidémie"), QStringLiteral("Hypothyroïdie"),
          QStringLiteral("Hyperthyroïdie"), QStringLiteral("Obésité"),
          QStringLiteral("Hypercholestérolémie familiale"), QStringLiteral("Goutte")}},
        {QStringLiteral("Pneumologie"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Asthme"), QStringLiteral("BPCO"),
          QStringLiteral("Syndrome d'apnées du sommeil"), QStringLiteral("Tuberculose ancienne")}},
        {QStringLiteral("Neurologie - Psychiatrie"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("AVC ischémique"), QStringLiteral("Accident ischémique transitoire"),
          QStringLiteral("Migraine"), QStringLiteral("Épilepsie"), QStringLiteral("Dépression"),
          QStringLiteral("Trouble anxieux généralisé"), QStringLiteral("Insomnie chronique"),
          QStringLiteral("Maladie de Parkinson"), QStringLiteral("Maladie d'Alzheimer")}},
        {QStringLiteral("Chirurgie"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Cholécystectomie"), QStringLiteral("Appendicectomie"),
          QStringLiteral("Amygdalectomie"), QStringLiteral("Hernie inguinale opérée"),
          QStringLiteral("Prothèse totale de hanche"), QStringLiteral("Prothèse totale de genou"),
          QStringLiteral("Césarienne"), QStringLiteral("Hystérectomie"),
          QStringLiteral("Cataracte opérée"), QStringLiteral("Syndrome du canal carpien opéré")}},
        {QStringLiteral("Cancérologie"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Cancer du sein"), QStringLiteral("Cancer de la prostate"),
          QStringLiteral("Cancer colorectal"), QStringLiteral("Mélanome")}},
        {QStringLiteral("Allergies et intolérances"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Allergie à la pénicilline"), QStringLiteral("Allergie aux AINS"),
          QStringLiteral("Allergie à l'iode"), QStringLiteral("Rhinite allergique"),
          QStringLiteral("Intolérance au lactose")}},
        {QStringLiteral("Habitus"),
         GroupeMedecins,
         kNull,
         {QStringLiteral("Tabagisme actif"), QStringLiteral("Tabagisme sevré"),
          QStringLiteral("Consommation excessive d'alcool")}},
        {QStringLiteral("Informations utiles à l'accueil"),
         GroupeSecretariat,
         kNull,
         {QStringLiteral("Allergie à la pénicilline"), QStringLiteral("Diabète de type 1")}},
        {QStringLiteral("Mes suivis sport"),
         kNull,
         QVariant(medecinPrive),
         {QStringLiteral("Entorse de cheville"), QStringLiteral("Fracture du poignet"),
          QStringLiteral("Asthme")}},
        {QStringLiteral("Suivi infirmier"),
         GroupeParamedical,
         kNull,
         {QStringLiteral("Diabète de type 1"), QStringLiteral("Diabète de type 2"),
          QStringLiteral("Varices des membres inférieurs"),
          QStringLiteral("Thrombose veineuse profonde"), QStringLiteral("Allergie à l'iode")}},
    };
    for (const Classe& cl : classes) {
        const int code = c.ajouter(QStringLiteral("ANT_CLASSE"),
                                   colonnes("code_classe,code_groupe,code_medecin,libelle"),
                                   {cl.groupe, cl.medecin, cl.libelle});
        for (const QString& m : cl.membres) {
            // A member label missing from DonneesDemo::Antecedents stops loading with an EErreur
            // naming the class, rather than linking a wrong key.
            if (!parLibelle.contains(m))
                throw EErreur(QStringLiteral("Antécédent inconnu dans la classe ") + cl.libelle +
                              QStringLiteral(" : ") + m);
            c.ajouter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"),
                      colonnes("code_tc,code_antecedent,code_classe"), {parLibelle.value(m), code});
        }
    }
    return codes;
}

// Keys of the surname, first name and birth date questions, which chargerOptionsGlobales stores in
// the HPR_QNOM, HPR_QPRENOM and HPR_QDATE options.
struct Questions {
    int nom = 0, prenom = 0, dateNaissance = 0;
};

Questions chargerQuestionnaires(TChargeur& c) {
    const QStringList q =
        colonnes("code_question,code_classe_question,libelle,type_question,question_user_group");
    struct Q {
        const char* libelle;
        int classe, type, groupe;
    };
    // Fields are libelle, classe, type and groupe. Only the secretariat's question has a user
    // group; the others carry 0.
    const Q questions[] = {
        {"Nom du patient", 1, 5, 0},
        {"Prénom du patient", 1, 5, 0},
        {"Nom de naissance", 1, 5, 0},
        {"Date de naissance", 1, 3, 0},
        {"Date des dernières règles", 2, 3, 0},
        {"Date du dernier bilan biologique", 2, 3, 0},
        {"Poids (kg)", 2, 1, 0},
        {"Taille (cm)", 2, 1, 0},
        {"Tension artérielle systolique", 2, 1, 0},
        {"Tension artérielle diastolique", 2, 1, 0},
        {"HbA1c (%)", 3, 1, 0},
        {"Glycémie à jeun (g/l)", 3, 1, 0},
        {"Examen des pieds réalisé", 3, 2, 0},
        {"Fond d'œil à jour", 3, 2, 0},
        {"Humeur dépressive", 4, 2, 0},
        {"Perte d'intérêt", 4, 2, 0},
        {"Nombre de chutes dans l'année", 4, 1, 0},
        {"Sport pratiqué", 5, 5, 0},
        {"Remarques du secrétariat", 6, 5, GroupeSecretariat},
    };
    QList<int> codes;
    for (const Q& x : questions)
        codes.append(c.ajouter(QStringLiteral("QUE_QUESTION"), q,
                               {x.classe, QString::fromUtf8(x.libelle), x.type, x.groupe}));
    const QStringList qq = colonnes(
        "code_questionnaire,libelle,est_super,sous_questionnaire,hidden,unique_id,"
        "mode_sauvegarde,fusion,lancer_formulaire,fenetre_destination,question_date_reference,"
        "duree_validite,type_duree_validite,int_libre,libelle_consult");
    struct QS {
        const char* libelle;
        int super, cache;
        QList<int> questions; // indexes in questions[]
    };
    // Member lists are indexes into questions[], turned into keys through codes; for example,
    // index 3 is the birth date question. Links are written in list order, so the diabetes
    // questionnaire ends with index 5. The annual questionnaire has est_super -1 and no members,
    // and the obsolete one has hidden -1.
    const QList<QS> questionnaires = {
        {"Renseignements administratifs", 0, 0, {0, 1, 2, 3}},
        {"Suivi du diabétique", 0, 0, {6, 8, 9, 10, 11, 12, 13, 5}},
        {"Bilan cardiovasculaire", 0, 0, {6, 7, 8, 9, 5}},
        {"Dépistage de la dépression", 0, 0, {14, 15}},
        {"Bilan de chute de la personne âgée", 0, 0, {16, 6, 8}},
        {"Certificat de sport", 0, 0, {17, 6, 7, 8, 9}},
        {"Suivi de grossesse", 0, 0, {4, 6, 8, 9}},
        {"Bilan annuel complet", -1, 0, {}},
        {"Ancien questionnaire (ne plus utiliser)", 0, -1, {6}},
        {"Accueil secrétariat", 0, 0, {18}},
    };
    int numero = 0;
    for (const QS& x : questionnaires) {
        ++numero;
        // A questionnaire with a non-zero super gets sous_questionnaire "2;3", a validity of 365
        // and a validity type of 1; the others get empty text and zeros. unique_id is padded to
        // four digits from 1, so the third questionnaire is {QUE-DEMO-0003}.
        const int code = c.ajouter(
            QStringLiteral("QUE_QUESTIONNAIRE"), qq,
            {QString::fromUtf8(x.libelle), x.super, x.super ? QStringLiteral("2;3") : QString(),
             x.cache, QStringLiteral("{QUE-DEMO-%1}").arg(numero, 4, 10, QLatin1Char('0')), 1,
             QString(), 0, 0, 0, x.super ? 365 : 0, x.super ? 1 : 0, 0,
             QString::fromUtf8(x.libelle)});
        for (int i : x.questions)
            c.ajouter(QStringLiteral("QUE_TC_QUESTIONNAIRE_QUESTION"),
                      colonnes("code_tc,code_questionnaire,code_question"), {code, codes[i]});
    }
    // Positions 0, 1 and 3 of questions[] are the surname, first name and birth date questions.
    return {codes[0], codes[1], codes[3]};
}

void chargerFormulaires(TChargeur& c) {
    const QStringList f = colonnes(
        "code_formulaire,nom,type_page,no_version,code_original,statut_release,label_release,"
        "macro_date_normale,code_page_maitre,ordre");
    // Fields follow f after the key: nom, type_page, no_version, code_original, statut_release,
    // label_release, macro_date_normale, code_page_maitre, ordre. The sixth row repeats the first
    // name as version 2 with code_original 1 and a draft label. The AVK row leaves several columns
    // NULL where the others hold 0 or empty text.
    const QList<QVariantList> formulaires = {
        {QStringLiteral("Feuille de surveillance tensionnelle"), 0, 1, kNull, 0, QString(),
         QStringLiteral("%date_jour%"), 0, 0},
        {QStringLiteral("Courbe de croissance"), 0, 1, kNull, 0, QString(), QString(), 0, 0},
        {QStringLiteral("Suivi des AVK (INR)"), 0, 1, kNull, kNull, kNull, QString(), kNull, 0},
        {QStringLiteral("Patients diabétiques : suivi annuel"), 1, 1, kNull, 0, QString(),
         QString(), 0, 0},
        {QStringLiteral("Campagne de vaccination antigrippale"), 1, 1, kNull, 0, QString(),
         QString(), 0, 0},
        {QStringLiteral("Feuille de surveillance tensionnelle"), 0, 2, 1, 1,
         QStringLiteral("Brouillon v2"), QString(), 0, 0},
        {QStringLiteral("Courbe de croissance - page 2"), 0, 1, kNull, 0, QString(), QString(), 2,
         1},
    };
    for (const QVariantList& v : formulaires)
        c.ajouter(QStringLiteral("FTD_FORMULAIRE"), f, v);
}

// A private template gets proprietairePrive as its user, a group template gets the secretariat
// group, and any other template gets NULL in both. A receipt template gets etape 2 and type_modele
// 1; the others get 1 and 0. jour grows by 17 before each addDays, so the first template's date is
// 17 days after the fixed day and the third's is 51 days after it.
QList<int> chargerModeles(TChargeur& c, int proprietairePrive) {
    const QStringList m =
        colonnes("code_modele_courrier,nom_fichier,libelle,code_medecin,code_groupe,sauvegarder,"
                 "etape_correspondant,nb_exemplaire,id_imprimante,type_modele,date_usage");
    QList<int> codes;
    int jour = 0;
    for (const ModelesDemo::Modele& x : ModelesDemo::Modeles()) {
        const bool prive = x.proprietaire == ModelesDemo::Proprietaire::Prive;
        const bool groupe = x.proprietaire == ModelesDemo::Proprietaire::Groupe;
        codes.append(
            c.ajouter(QStringLiteral("COU_MODELE_COURRIER"), m,
                      {x.fichier, x.libelle, prive ? QVariant(proprietairePrive) : kNull,
                       groupe ? QVariant(int(GroupeSecretariat)) : kNull, 0, 0, x.recette ? 2 : 1,
                       -1, x.recette ? 1 : 0, QDate(2024, 1, 15).addDays(jour += 17)}));
    }
    return codes;
}

// Letter templates in ModelesDemo order; questionnaires and forms by code.
QList<int> chargerTypesConsultation(TChargeur& c, const QList<int>& modeles) {
    struct T {
        const char* libelle;
        int groupe, options;
        QList<QPair<int, int>> taches; // (kind, code)
    };
    // Each task pair is (type_element, code_element). For kind 1 the code is a template key taken
    // from modeles by ModelesDemo position, so modeles needs at least eight entries. For kinds 5
    // and 3 the code is a literal number written as is.
    const QList<T> types = {
        {"Consultation de médecine générale", GroupeMedecins, 0, {{1, modeles[4]}}},
        {"Visite à domicile", GroupeMedecins, 0, {{1, modeles[4]}}},
        {"Suivi du diabète", GroupeMedecins, 0, {{5, 2}, {3, 3}, {1, modeles[3]}}},
        {"Suivi de grossesse", GroupeMedecins, 0, {{5, 7}, {1, modeles[0]}}},
        {"Certificat de sport", GroupeMedecins, 0, {{5, 6}, {1, modeles[1]}}},
        {"Consultation pédiatrique", GroupeMedecins, 0, {{3, 2}, {1, modeles[4]}}},
        {"Bilan cardiovasculaire", GroupeMedecins, 0, {{5, 3}, {3, 1}, {1, modeles[3]}}},
        {"Première consultation (médecin traitant)", GroupeMedecins, 1, {{5, 1}, {5, 8}}},
        {"Renouvellement d'ordonnance", GroupeMedecins, 0, {{1, modeles[5]}}},
        {"Accueil d'un nouveau patient", GroupeSecretariat, 0, {{5, 10}, {1, modeles[7]}}},
    };
    QList<int> codes;
    for (const T& t : types) {
        const int code = c.ajouter(QStringLiteral("CON_TYPE_CONSULTATION"),
                                   colonnes("code_type_cons,code_groupe,libelle,options"),
                                   {t.groupe, QString::fromUtf8(t.libelle), t.options});
        codes.append(code);
        int ordre = 0;
        // One CON_SCRIPT row per task, ordre from 1 in list order and empty incidence.
        for (const auto& [genre, element] : t.taches)
            c.ajouter(
                QStringLiteral("CON_SCRIPT"),
                colonnes("code_script,code_type_cons,type_element,code_element,ordre,incidence"),
                {code, genre, element, ++ordre, QString()});
    }
    // The paramedical team's type; the generated consultations use only the types above.
    const int soins = c.ajouter(QStringLiteral("CON_TYPE_CONSULTATION"),
                                colonnes("code_type_cons,code_groupe,libelle,options"),
                                {int(GroupeParamedical), QStringLiteral("Séance de soins"), 0});
    int ordre = 0;
    // The care type's script follows the same rule as above, with ordre starting again from 1.
    for (const auto& [genre, element] : QList<QPair<int, int>>{{5, 5}, {3, 1}, {1, modeles[4]}})
        c.ajouter(QStringLiteral("CON_SCRIPT"),
                  colonnes("code_script,code_type_cons,type_element,code_element,ordre,incidence"),
                  {soins, genre, element, ++ordre, QString()});
    return codes;
}

QList<int> chargerPasserelles(TChargeur& c, const QList<int>& u) {
    const QStringList i = colonnes(
        "code_interface,libelle,mnemonique,type_interface,mode,champ_iup,champ_isp,implemente,"
        "options");
    struct P {
        const char* libelle;
        const char* mnemonique;
        int type, mode;
        const char* options;
    };
    // Options text joins key=value lines with CR LF; two gateways have none. Each gateway is
    // inserted with implemente "oui" and empty champ_iup and champ_isp.
    const QList<P> passerelles = {
        {"Sigems - Clinique du Parc", "SIGEMS", 1, 1,
         "SERVEUR=sigems.clinique-du-parc.fr\r\nPORT=8443"},
        {"TavService (messagerie sécurisée)", "TAVSRV", 2, 0, "FREQUENCE=15"},
        {"Laboratoire Bioparc (Tups)", "BIOPARC", 3, 0,
         "HOTE=sftp.bioparc-labo.fr\r\nDOSSIER=/resultats/cabinet-du-parc"},
        {"Logiciel de radiologie eMed", "EMED", 7, 1, ""},
        {"Référence interne", "REF", 9, 0, ""},
    };
    QList<int> codes;
    for (const P& p : passerelles)
        codes.append(c.ajouter(QStringLiteral("OPT_INTERFACE"), i,
                               {QString::fromUtf8(p.libelle), QString::fromUtf8(p.mnemonique),
                                p.type, p.mode, QString(), QString(), QStringLiteral("oui"),
                                QString::fromUtf8(p.options)}));
    const QStringList sm =
        colonnes("code_sig_medecin,code_medecin,code_interface,identifiant,mot_de_passe");
    // u[0] gets logins on the first two gateways, and the first gateway has logins for two users;
    // the second of these logins has no password.
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {u[0], codes[0], QStringLiteral("alefebvre"), QStringLiteral("Sigems-2024")});
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {u[1], codes[0], QStringLiteral("pmoreau"), QStringLiteral("pm")});
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {u[0], codes[1], QStringLiteral("691012345"), QString()});
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {u[2], codes[2], QStringLiteral("cnguyen"), QStringLiteral("Bioparc!")});
    const QStringList n =
        colonnes("code_nomcl,code_passerelle,nomenclature,code_element,nature,libelle,valeur");
    // Nomenclature rows belong to the first and third gateways only. Each maps a code of the
    // nomenclature to a label and an external value.
    const QList<QVariantList> nomenclatures = {
        {codes[0], QStringLiteral("SEXE"), QStringLiteral("M"), QStringLiteral("Patient"),
         QStringLiteral("Masculin"), QStringLiteral("1")},
        {codes[0], QStringLiteral("SEXE"), QStringLiteral("F"), QStringLiteral("Patient"),
         QStringLiteral("Féminin"), QStringLiteral("2")},
        {codes[0], QStringLiteral("SERVICE"), QStringLiteral("CHIR"), QStringLiteral("Séjour"),
         QStringLiteral("Chirurgie ambulatoire"), QStringLiteral("12")},
        {codes[0], QStringLiteral("SERVICE"), QStringLiteral("MED"), QStringLiteral("Séjour"),
         QStringLiteral("Médecine polyvalente"), QStringLiteral("14")},
        {codes[2], QStringLiteral("EXAMEN"), QStringLiteral("NFS"), QStringLiteral("Biologie"),
         QStringLiteral("Numération formule sanguine"), QStringLiteral("B0001")},
        {codes[2], QStringLiteral("EXAMEN"), QStringLiteral("HBA1C"), QStringLiteral("Biologie"),
         QStringLiteral("Hémoglobine glyquée"), QStringLiteral("B0042")},
    };
    for (const QVariantList& v : nomenclatures)
        c.ajouter(QStringLiteral("REF_NOMENCLATURE"), n, v);
    // Only the first three gateway keys are returned, so the remaining two stay out of
    // TCabinet::interfaces.
    return {codes[0], codes[1], codes[2]};
}

void chargerRaccourcis(TChargeur& c) {
    const QStringList r =
        colonnes("code_raccourci,libelle,mnemonique,chemin,params,ordre,waitEndProcess,actifLogin,"
                 "actifListe,actifDossier,groups,users,computername,reduceApp,ImageIndex");
    // The groups and users columns hold either * or key lists with a comma on each side, so ",n,"
    // is built from GroupeMedecins here.
    const QString medecins = QStringLiteral(",%1,").arg(int(GroupeMedecins));
    // Fields: libelle, mnemonique, chemin, params, ordre (steps of 10), waitEndProcess,
    // actifLogin, actifListe, actifDossier, groups, users, computername, reduceApp, ImageIndex.
    const QList<QVariantList> raccourcis = {
        {QStringLiteral("Espace professionnel de l'Assurance Maladie"), QStringLiteral("Ameli Pro"),
         QStringLiteral("https://espacepro.ameli.fr"), QString(), 10, 0, 0, 1, 1, medecins,
         QStringLiteral("*"), QStringLiteral("*"), 0, 2},
        {QStringLiteral("Base de données médicamenteuse"), QStringLiteral("Vidal"),
         QStringLiteral("https://www.vidal.fr"), QString(), 20, 0, 0, 0, 1, medecins,
         QStringLiteral("*"), QStringLiteral("*"), 0, 5},
        {QStringLiteral("Agenda en ligne du cabinet"), QStringLiteral("Agenda"),
         QStringLiteral("https://agenda.cabinet-du-parc.fr"), QStringLiteral("--cabinet=parc"), 30,
         0, 1, 1, 0, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), 0, 7},
        {QStringLiteral("Calculatrice"), QStringLiteral("Calc"),
         QStringLiteral("C:\\Windows\\System32\\calc.exe"), QString(), 40, 1, 0, 1, 1,
         QStringLiteral("*"), QStringLiteral("*"), QStringLiteral(",SECRETARIAT*,CAB?,"), 1, 12},
        {QStringLiteral("Assistant de codage des courriers"), QStringLiteral("Codes courrier"),
         QStringLiteral("ZedUvurid.exe"), QStringLiteral("-hwnd=%hwnd%"), 50, 1, 0, 0, 1,
         QStringLiteral(",%1,%2,").arg(int(GroupeMedecins)).arg(int(GroupeSecretariat)),
         QStringLiteral(",3,4,8,"), QStringLiteral("*"), 0, 3},
    };
    for (const QVariantList& v : raccourcis)
        c.ajouter(QStringLiteral("OPT_RACCOURCI"), r, v);
}

void chargerCompta(TChargeur& c, const QList<int>& u) {
    const QStringList k = colonnes(
        "code_cle_acte,code_medecin,code_cac,libelle,indice,pourcentage,base_calcul,inactif");
    // Practice-wide acts carry CompteSuperviseur as owner and the personal ones a user key;
    // code_cac is 0 in every row. One older practice act is inactive (-1).
    const QList<QVariantList> cles = {
        {CompteSuperviseur, 0, QStringLiteral("G - Consultation"), 30.0, 100.0, 1.0, 0},
        {CompteSuperviseur, 0, QStringLiteral("VG - Visite"), 30.0, 100.0, 1.0, 0},
        {CompteSuperviseur, 0, QStringLiteral("MD - Majoration de déplacement"), 10.0, 100.0, 1.0,
         0},
        {CompteSuperviseur, 0, QStringLiteral("APC - Avis ponctuel de consultant"), 56.5, 100.0,
         1.0, 0},
        {CompteSuperviseur, 0, QStringLiteral("DEQP003 - ECG"), 14.26, 100.0, 1.0, 0},
        {CompteSuperviseur, 0, QStringLiteral("Tiers payant AMO 70 %"), 30.0, 70.0, 1.0, 0},
        {CompteSuperviseur, 0, QStringLiteral("C - Consultation (ancienne)"), 25.0, 100.0, 1.0, -1},
        {u[0], 0, QStringLiteral("Certificat sportif"), 25.0, 100.0, 1.0, 0},
        {u[0], 0, QStringLiteral("Consultation longue"), 60.0, 100.0, 1.0, 0},
        {u[1], 0, QStringLiteral("K - Petite chirurgie"), 1.92, 100.0, 10.0, 0},
    };
    for (const QVariantList& v : cles)
        c.ajouter(QStringLiteral("RCT_CLE_ACTE"), k, v);
    const QStringList b =
        colonnes("code_banque,raison_sociale,adresse1,adresse2,code_postal,ville,telephone,"
                 "interlocuteur,note,ordre,inactif");
    const char* const banques[][2] = {{"Crédit Agricole Centre-Est", "LYON"},
                                      {"BNP Paribas", "LYON"},
                                      {"Société Générale", "LYON"},
                                      {"LCL - Le Crédit Lyonnais", "LYON"},
                                      {"Caisse d'Épargne Rhône Alpes", "LYON"},
                                      {"Banque Populaire Auvergne Rhône Alpes", "LYON"},
                                      {"Crédit Mutuel", "VILLEURBANNE"},
                                      {"La Banque Postale", "PARIS"},
                                      {"CIC Lyonnaise de Banque", "LYON"},
                                      {"HSBC France", "PARIS"}};
    int ordre = 0;
    // Each bank gets only its name and town, with NULL in the other columns. ordre runs from 1,
    // and only the tenth bank is inactive.
    for (const auto& x : banques) {
        ++ordre;
        c.ajouter(QStringLiteral("RCT_BANQUE"), b,
                  {QString::fromUtf8(x[0]), kNull, kNull, kNull, QString::fromUtf8(x[1]), kNull,
                   kNull, kNull, ordre, ordre == 10 ? -1 : 0});
    }
    // Payment modes in list order; the last one is inactive.
    ajouterReferences(c, QStringLiteral("RCT_MODE_REGLEMENT"),
                      QStringLiteral("code_mode_reglement"), QStringLiteral("libelle"),
                      {QStringLiteral("Espèces"), QStringLiteral("Chèque"),
                       QStringLiteral("Carte bancaire"), QStringLiteral("Virement"),
                       QStringLiteral("Tiers payant intégral"), QStringLiteral("Mandat")},
                      {QStringLiteral("Mandat")});
}

void chargerListesPatients(TChargeur& c, int proprietaire) {
    const QStringList f = colonnes("code_filtre,code_medecin,libelle,hors_contexte");
    // The first filter belongs to proprietaire and has hors_contexte 1. The second has
    // code_medecin -1 and a NULL hors_contexte.
    const int diab = c.ajouter(QStringLiteral("PAR_FILTRE"), f,
                               {proprietaire, QStringLiteral("Patients diabétiques"), 1});
    const int ages = c.ajouter(QStringLiteral("PAR_FILTRE"), f,
                               {-1, QStringLiteral("Patients de plus de 65 ans"), kNull});
    const QStringList d = colonnes(
        "code_item_filtre,code_filtre,operateur,type_item,code,champ_fusion,incidence_reponse1,"
        "incidence_reponse2,type_valeurs,reponse1,reponse2,contexte");
    // Fields: code_filtre, operateur, type_item, code, champ_fusion, the two incidences,
    // type_valeurs, reponse1, reponse2, contexte. The two diabetes criteria differ in operateur
    // and type_item and match history labels. The age criterion puts ">=" in champ_fusion with
    // reponse1 "65".
    c.ajouter(QStringLiteral("PAR_FILTRE_DETAILS"), d,
              {diab, 0, 1, 2, QStringLiteral("antecedent"), QString(), QString(), 0,
               QStringLiteral("Diabète de type 2"), QString(), 0});
    c.ajouter(QStringLiteral("PAR_FILTRE_DETAILS"), d,
              {diab, 1, 1, 3, QStringLiteral("antecedent"), QString(), QString(), 0,
               QStringLiteral("Diabète de type 1"), QString(), 0});
    c.ajouter(QStringLiteral("PAR_FILTRE_DETAILS"), d,
              {ages, 0, 0, 0, QStringLiteral("age"), QStringLiteral(">="), QString(), 1,
               QStringLiteral("65"), QString(), kNull});
    const QStringList l = colonnes("code_liste_patient,libelle,ordre,inactif,code_filtre");
    const QStringList col = colonnes("code_colonne,code_liste_patient,champ,libelle,ordre,trier");
    struct Liste {
        const char* libelle;
        int inactif, filtre;
        QList<QPair<const char*, const char*>> colonnes;
    };
    // The standard list has code_filtre 0. The antigrippe list has inactif 5 and no column rows.
    const QList<Liste> listes = {
        {"Liste standard",
         0,
         0,
         {{"nom", "Nom"},
          {"prenom", "Prénom"},
          {"date naissance", "Né(e) le"},
          {"telephone(1)", "Téléphone"},
          {"dernier acces", "Dernier accès"}}},
        {"Patients diabétiques",
         0,
         diab,
         {{"nom", "Nom"},
          {"date naissance", "Né(e) le"},
          {"numero securite sociale", "N° SS"},
          {"champ0", "Groupe sanguin"}}},
        {"Campagne antigrippale", 5, ages, {}},
    };
    int ordre = 0;
    // ordre runs from 1 over the lists and rang from 1 within each list. Only the first column of
    // a list has trier 1.
    for (const Liste& x : listes) {
        const int code = c.ajouter(QStringLiteral("PAR_LISTE_PATIENT"), l,
                                   {QString::fromUtf8(x.libelle), ++ordre, x.inactif, x.filtre});
        int rang = 0;
        for (const auto& [champ, titre] : x.colonnes) {
            ++rang;
            c.ajouter(QStringLiteral("PAR_LISTE_COLONNE"), col,
                      {code, QString::fromUtf8(champ), QString::fromUtf8(titre), rang,
                       rang == 1 ? 1 : 0});
        }
    }
}

void chargerOptionsGlobales(TChargeur& c, const Questions& q, int modeleRecette) {
    // Every option in this function is written for owner -1.
    const int g = -1;
    const QList<QPair<int, QString>> champs = {{1, QStringLiteral("Groupe sanguin")},
                                               {3, QStringLiteral("Déclaration médecin traitant")},
                                               {2, QStringLiteral("Nombre d'enfants")},
                                               {1, QStringLiteral("Personne à prévenir")},
                                               {3, QStringLiteral("Dernier frottis")},
                                               {0, QString()},
                                               {0, QString()},
                                               {0, QString()},
                                               {0, QString()},
                                               {0, QString()},
                                               {1, QStringLiteral("Remarques administratives")},
                                               {1, QStringLiteral("Accès au cabinet")},
                                               {0, QString()},
                                               {0, QString()},
                                               {0, QString()}};
    // The position in champs is the field number, so CHAMP_LIBRE_0 to CHAMP_LIBRE_14 get a type in
    // valeur_num and a label. Unused slots get type 0 and empty text, and reordering the list
    // renumbers the fields.
    for (int n = 0; n < champs.size(); ++n)
        ajouterOption(c, g, QStringLiteral("CHAMP_LIBRE_%1").arg(n), champs[n].first,
                      champs[n].second);
    // TypeTelPat1..4 and TypeTelCor1..4 store TypeTel codes; for example, TypeTelCor4 is
    // Secretariat.
    const int pat[] = {Domicile, Portable, Travail, Fax};
    const int cor[] = {Travail, Fax, Portable, Secretariat};
    for (int n = 0; n < 4; ++n) {
        ajouterOption(c, g, QStringLiteral("TypeTelPat%1").arg(n + 1), pat[n]);
        ajouterOption(c, g, QStringLiteral("TypeTelCor%1").arg(n + 1), cor[n]);
    }
    const QList<QPair<const char*, int>> num = {
        {"MODE_PROFESSION", -1}, {"GESTION_SEXE", -1},     {"GESTION_ISP", 0},
        {"GESTION_ESTHOSPI", 0}, {"AUTO_RESPONSABLE", -1}, {"CONSULT_SAMEDAY", -1},
        {"GED_MAXI", 20},        {"FT_AUTO_CLOTURE", -1},  {"FT_SEMI_NOOPEN", 0},
        {"VERROU_MODALITE", 0},  {"VERROU_GLOSSAIRE", 0},  {"VERROU_PROF", -1},
        {"VERROU_HPRIM", 0},     {"JRN_INTERVANO", 30},    {"JRN_INTERVALL", 90},
        {"VERSION_CCAM", 10},    {"RTF_AVANCE", 0},        {"HPR_ARCDB", -1},
        {"HPR_AGE_MIN", 0},      {"HPT_AGE_MODE", 0}};
    for (const auto& [m, v] : num)
        ajouterOption(c, g, QString::fromLatin1(m), v);
    // RCT_TEMPLATE and the HPR_Q* options store keys returned earlier, so they must be written
    // after the templates and questions.
    ajouterOption(c, g, QStringLiteral("RCT_TEMPLATE"), modeleRecette);
    ajouterOption(c, g, QStringLiteral("HPR_QNOM"), q.nom);
    ajouterOption(c, g, QStringLiteral("HPR_QPRENOM"), q.prenom);
    ajouterOption(c, g, QStringLiteral("HPR_QDATE"), q.dateNaissance);
    ajouterOption(c, g, QStringLiteral("HPR_CHAINE_TITRE"), 0,
                  QStringLiteral("Le %date_jour résultat %labo du %date_resultat (%utilisateur)"));
    ajouterOption(c, g, QStringLiteral("PARAM_EXTRAIT"), -1,
                  QStringLiteral("Extraction anonymisée pour l'observatoire régional"));
}

void chargerOptionsPersonnelles(TChargeur& c, const QList<int>& u) {
    const QList<QPair<const char*, int>> medecin = {
        {"LISTE_LIMITE", 150},      {"FILTRE_COURRIER", 1},     {"NTO_CONSULTATION", 1},
        {"NTO_ORDONNANCE", 1},      {"NTO_SYNTHESE", 1},        {"COULEUR_CONSULT", 15780518},
        {"COULEUR_SYNTH", 8454143}, {"COULEUR_ATCD", 16777113}, {"COULEUR_ORDO", 12639424},
        {"PEUT_FILTRE", -1},        {"PEUT_HPRIM", -1},         {"PEUT_MODELE", -1},
        {"PEUT_FTTOPDF", 0},        {"PEUT_PROFILSORTIE", 0},   {"EMAIL_METHODE", 1},
        {"EMAIL_PORT", 25}};
    // The three doctors and the replacement each get the same numeric set plus the consultation
    // steps "1;2;3".
    for (int code : {u[0], u[1], u[2], u[3]}) {
        for (const auto& [m, v] : medecin)
            ajouterOption(c, code, QString::fromLatin1(m), v);
        ajouterOption(c, code, QStringLiteral("EtapesConsultation"), 0, QStringLiteral("1;2;3"));
    }
    // The mnemonic is written as it stands; its text holds u[5]'s key.
    ajouterOption(c, u[0], QStringLiteral("RECETTTE_ACTIVE"), 1, QString::number(u[5]));
    ajouterOption(c, u[0], QStringLiteral("EMAIL_EMET"), 0,
                  QStringLiteral("dr.lefebvre@cabinet-du-parc.fr"));
    ajouterOption(c, u[0], QStringLiteral("EMAIL_HOST"), 0,
                  QStringLiteral("smtp.cabinet-du-parc.fr"));
    // LISTE_RESPONSABLES joins user keys with ';', so keys 12 and 13 give "12;13".
    ajouterOption(c, u[3], QStringLiteral("LISTE_RESPONSABLES"), 0,
                  QStringLiteral("%1;%2").arg(u[0]).arg(u[1]));
    // The first secretary already chose her doctors; the second one will at her first login.
    ajouterOption(c, u[5], QStringLiteral("LISTE_RESPONSABLES"), 0,
                  QStringLiteral("%1;%2;%3").arg(u[0]).arg(u[1]).arg(u[2]));
    ajouterOption(c, u[5], QStringLiteral("DERNIER_RESPONSABLE"), u[0]);
    // The two secretaries and the nurse get the same three options, with a higher list limit than
    // the doctors.
    for (int code : {u[5], u[6], u[7]}) {
        ajouterOption(c, code, QStringLiteral("PEUT_MODELE"), 0);
        ajouterOption(c, code, QStringLiteral("PEUT_FILTRE"), -1);
        ajouterOption(c, code, QStringLiteral("LISTE_LIMITE"), 300);
    }
}

void chargerEcransEtStyles(TChargeur& c, const QList<int>& u) {
    const QStringList s = colonnes(
        "code_style,code_medecin,libelle,font_name,gras,italique,souligne,barre,couleur,fond,"
        "surligne");
    // Style flags use -1 for on and 0 for off. Colours are stored as plain integers, and the last
    // column is surligne.
    c.ajouter(QStringLiteral("OPT_STYLE"), s,
              {u[0], QStringLiteral("Important"), QStringLiteral("Arial"), -1, 0, 0, 0, 255,
               16777215, 0});
    c.ajouter(QStringLiteral("OPT_STYLE"), s,
              {u[0], QStringLiteral("Traitement"), QStringLiteral("Arial"), 0, -1, 0, 0, 8388608,
               16777215, 0});
    c.ajouter(
        QStringLiteral("OPT_STYLE"), s,
        {u[1], QStringLiteral("Alerte"), QStringLiteral("Tahoma"), -1, 0, -1, 0, 255, 65535, -1});
    const QStringList e = colonnes(
        "code_param_ecran,code_medecin,station,nom_fenetre,gauche,haut,largeur,hauteur,etat");
    // Window positions are keyed by user, station resolution text and window name, then left, top,
    // width, height and state.
    const QList<QVariantList> ecrans = {
        {u[0], QStringLiteral("1920x1080"), QStringLiteral("signaletique2"), 100, 80, 900, 700, 0},
        {u[0], QStringLiteral("1920x1080"), QStringLiteral("glossaire"), 1200, 100, 500, 600, 0},
        {u[0], QStringLiteral("1920x1080"), QStringLiteral("qs12"), 300, 200, 640, 480, 0},
        {u[1], QStringLiteral("1280x1024"), QStringLiteral("sa2"), 10, 10, 350, 175, 2},
    };
    for (const QVariantList& v : ecrans)
        c.ajouter(QStringLiteral("OPT_PARAM_ECRAN"), e, v);
}

void chargerTravail(TChargeur& c, const QList<int>& u) {
    const QStringList j =
        colonnes("code_journal,type_element,date_action,signature,descriptif,journal");
    // Journal times are a fixed start, 3 days later and 10 days later; type_element runs from 1 to
    // 3.
    const QDateTime base(QDate(2024, 3, 1), QTime(8, 30));
    c.ajouter(QStringLiteral("WRK_JOURNAL"), j,
              {1, base, QStringLiteral("superviseur"),
               QStringLiteral("Création du cabinet de démonstration"),
               QStringLiteral("Base créée par tavadmin-setup.")});
    c.ajouter(QStringLiteral("WRK_JOURNAL"), j,
              {2, base.addDays(3), QStringLiteral("LEFEBVRE Anne"),
               QStringLiteral("Import des résultats de laboratoire"),
               QStringLiteral("12 résultats importés, 0 rejet.")});
    c.ajouter(QStringLiteral("WRK_JOURNAL"), j,
              {3, base.addDays(10), QStringLiteral("MARTIN Sylvie"),
               QStringLiteral("Télétransmission des feuilles de soins"),
               QStringLiteral("Lot 2024-031 : 48 factures transmises.")});
    const QStringList m = colonnes("code_message,code_destinataire,persistance,status");
    // Two messages for u[0] with persistance -1 and status 1 then 0, and one for u[5] with
    // persistance 0.
    c.ajouter(QStringLiteral("WRK_MESSAGE"), m, {u[0], -1, 1});
    c.ajouter(QStringLiteral("WRK_MESSAGE"), m, {u[0], -1, 0});
    c.ajouter(QStringLiteral("WRK_MESSAGE"), m, {u[5], 0, 1});
}

} // namespace

// The groups go in the order system, doctors, secretariat, with lib_groupe, est_medecin, ordre and
// inactif. The two accounts belong to GroupeSysteme with est_medecin 0 and no other detail.
// GroupeReferant is stored for owner -1.
void ChargerSocle(TChargeur& c) {
    c.ajouter(QStringLiteral("GLB_GROUPE"), kGroupe, {QStringLiteral("système"), 1, 0, 0});
    c.ajouter(QStringLiteral("GLB_GROUPE"), kGroupe, {QStringLiteral("Médecins"), -1, 1, 0});
    c.ajouter(QStringLiteral("GLB_GROUPE"), kGroupe, {QStringLiteral("Secrétariat"), 0, 2, 0});
    for (const QString& compte : {QStringLiteral("superviseur"), QStringLiteral("doctor")})
        ajouterUtilisateur(c,
                           {compte, QString(), QString(), QString(), QString(), GroupeSysteme, 0,
                            false, false, QString(), QString(), QString(), QString(), QString()});
    ajouterOption(c, -1, QStringLiteral("GroupeReferant"), int(GroupeMedecins));
}

namespace {
// Number of generated groups the generated users are spread over.
constexpr int kGroupesVolume = 20;

// With S surnames, town i uses surname i mod S and form (i / S) mod 8, and gets a round suffix
// from i = 8S on: " 2", then " 3", and so on. The postal code is 1000 + (i * 7919) mod 94000,
// padded to five digits. For example, i = 1 gives 08919 and i = 12 gives 02028.
void chargerVillesVolume(TChargeur& c, int n) {
    static const QStringList formes = {QStringLiteral("%1"),        QStringLiteral("SAINT-%1"),
                                       QStringLiteral("LE %1"),     QStringLiteral("%1-LES-BAINS"),
                                       QStringLiteral("LA %1"),     QStringLiteral("%1-SUR-LOIRE"),
                                       QStringLiteral("SAINTE-%1"), QStringLiteral("%1-EN-BRESSE")};
    const QStringList& noms = DonneesDemo::NomsDeFamille();
    const QStringList colonnesVille = colonnes("code_ville,code_postal,ville");
    for (int i = 0; i < n; ++i) {
        const QString nom = DonneesDemo::MajusculesSansAccents(noms.at(i % noms.size()));
        const int forme = (i / int(noms.size())) % int(formes.size());
        const int tour = i / int(noms.size() * formes.size());
        QString ville = formes.at(forme).arg(nom);
        if (tour > 0)
            ville += QLatin1Char(' ') + QString::number(tour + 1);
        const QString codePostal =
            QStringLiteral("%1").arg(1000 + (i * 7919) % 94000, 5, 10, QLatin1Char('0'));
        c.ajouter(QStringLiteral("REF_VILLE"), colonnesVille, {codePostal, ville});
    }
}

// Makes groups Équipe 01 to Équipe 20, with est_medecin -1 at even indexes and ordre from 10. User
// i takes a female first name when i is odd, surname (i * 7) mod S, group i mod 20 and est_medecin
// 0. The initials are the two first letters plus i, so i = 3 gives something like CB3. Users 24,
// 49, 74 and so on are inactive.
void chargerUtilisateursVolume(TChargeur& c, int n) {
    QList<int> groupes;
    for (int g = 0; g < kGroupesVolume; ++g)
        groupes.append(c.ajouter(QStringLiteral("GLB_GROUPE"), kGroupe,
                                 {QStringLiteral("Équipe %1").arg(g + 1, 2, 10, QLatin1Char('0')),
                                  g % 2 ? 0 : -1, 10 + g, 0}));
    const QStringList& noms = DonneesDemo::NomsDeFamille();
    for (int i = 0; i < n; ++i) {
        const bool femme = i % 2;
        const QStringList& prenoms =
            femme ? DonneesDemo::PrenomsFeminins() : DonneesDemo::PrenomsMasculins();
        Utilisateur u{DonneesDemo::MajusculesSansAccents(noms.at((i * 7) % noms.size())),
                      prenoms.at(i % prenoms.size()),
                      QString(),
                      QString(),
                      QString(),
                      groupes.at(i % kGroupesVolume),
                      0};
        u.initiales = u.prenom.left(1) + u.nom.left(1) + QString::number(i);
        u.inactif = i % 25 == 24;
        ajouterUtilisateur(c, u);
    }
}

// The first pass over the labels keeps them as they are; later passes add " (forme k)" with k =
// pass + 1. For example, with 100 labels, i = 150 gives label 50 with " (forme 2)".
void chargerAntecedentsVolume(TChargeur& c, int n) {
    const QStringList& bases = DonneesDemo::Antecedents();
    const QStringList colonnesAntecedent = colonnes("code_antecedent,libelle");
    for (int i = 0; i < n; ++i) {
        const int tour = i / int(bases.size());
        c.ajouter(QStringLiteral("ANT_ANTECEDENT"), colonnesAntecedent,
                  {tour == 0
                       ? bases.at(i)
                       : bases.at(i % bases.size()) + QStringLiteral(" (forme %1)").arg(tour + 1)});
    }
}
} // namespace

void ChargerVolumes(TChargeur& c, int villes, int utilisateurs, int antecedents) {
    chargerVillesVolume(c, villes);
    // The generated groups and users are skipped when utilisateurs is 0 or less. The other two
    // loops simply add nothing for 0.
    if (utilisateurs > 0)
        chargerUtilisateursVolume(c, utilisateurs);
    chargerAntecedentsVolume(c, antecedents);
}

// Steps run in dependency order: users before everything that takes u, and questionnaires and
// templates before the options storing their keys. modeles[6] becomes the receipt template.
// cabinet.utilisateurs leaves out u[4], the inactive user, and medecins holds the first three
// users.
TCabinet ChargerCabinet(TChargeur& c) {
    TCabinet cabinet;
    chargerReferences(c);
    const QList<int> u = chargerUtilisateurs(c);
    chargerDroits(c, u);
    cabinet.antecedents = chargerAntecedents(c, u[0]);
    const Questions q = chargerQuestionnaires(c);
    chargerFormulaires(c);
    const QList<int> modeles = chargerModeles(c, u[0]);
    cabinet.typesConsultation = chargerTypesConsultation(c, modeles);
    cabinet.interfaces = chargerPasserelles(c, u);
    chargerRaccourcis(c);
    chargerCompta(c, u);
    chargerListesPatients(c, u[0]);
    chargerOptionsGlobales(c, q, modeles[6]);
    chargerOptionsPersonnelles(c, u);
    chargerEcransEtStyles(c, u);
    chargerTravail(c, u);
    cabinet.medecins = {u[0], u[1], u[2]};
    cabinet.utilisateurs = {u[0], u[1], u[2], u[3], u[5], u[6], u[7]};
    return cabinet;
}

} // namespace Demo
