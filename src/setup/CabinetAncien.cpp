/*
 * Adds to an existing demo practice the kind of data a long-used base accumulates. This includes
 * duplicate records, NULL next to empty text, texts at full column length with quotes and
 * apostrophes, and memos ending in LF or CR LF. It also adds out-of-range option values and rows
 * that point at deleted users, groups, gateways or parents. ChargerCabinetAncien checks that the
 * practice has enough users and gateways, then runs the loaders. Each loader adds rows through
 * TChargeur::ajouter and reuses the returned keys in later rows. ChargerCabinetAncien then calls
 * vider and finally updates the practice's options with direct SQL on the loader's connection.
 */
#include "setup/CabinetAncien.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

#include <QSqlQuery>

namespace Demo {

namespace {

// An invalid QVariant, used wherever a column is to be NULL. modifierOptions turns it into a typed
// null before binding.
const QVariant kNull;
// QString() is bound as NULL: the empty text needs a text that is not null.
const QString kVide = QStringLiteral("");

// Splits on commas without trimming, so the lists must contain no spaces. In every call here the
// first name is the key column and the values start at the second.
QStringList colonnes(const char* liste) {
    return QString::fromLatin1(liste).split(QLatin1Char(','));
}

// The other program wrote its memos with CR LF; older versions and imports with LF alone.
const QString kCrLf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");

// Joins with no trailing line end: memo(kLf, {a, b}) gives a, then LF, then b.
QString memo(const QString& finDeLigne, const QStringList& lignes) {
    return lignes.join(finDeLigne);
}

// 35 columns. ajouterMedecin passes 34 values, one for each column after code_medecin.
const QStringList kMedecin = colonnes(
    "code_medecin,nom,prenom,titre,titre_suite,initiales,code_groupe,adresse,code_postal,ville,"
    "telephone1,type_tel1,telephone2,type_tel2,telephone3,type_tel3,telephone4,type_tel4,e_mail,"
    "mot_passe_medecin,mot_passe_secretaire,est_medecin,connected,dernier_responsable,inactif,"
    "info_pers1,info_pers2,info_pers3,info_pers4,adeli,ref_interface,cps_empreinte,cps_numero,"
    "est_remplacant,cps_empreinte2");

// estMedecin and inactif are plain ints defaulting to -9 and 0. Every QVariant left unset stays
// invalid like kNull, as for orphelin's address or sansNom's title.
struct Medecin {
    QVariant nom, prenom, titre, titreSuite, initiales, groupe, adresse, codePostal, ville;
    QVariant telephone1, typeTel1, telephone2, typeTel2, email;
    int estMedecin = -9;
    int inactif = 0;
    // Written to info_pers1 through info_pers4, in that order.
    QVariant infos[4];
    QVariant adeli, refInterface;
};

// Fills the columns the struct lacks with fixed values: telephone3, mot_passe_medecin and
// dernier_responsable are empty; the third and fourth phone types, telephone4,
// mot_passe_secretaire, connected and both cps_empreinte columns are NULL; cps_numero and
// est_remplacant are 0. It returns ajouter's result, used below as the user's key.
int ajouterMedecin(TChargeur& c, const Medecin& m) {
    return c.ajouter(QStringLiteral("GLB_MEDECIN"), kMedecin,
                     {m.nom,
                      m.prenom,
                      m.titre,
                      m.titreSuite,
                      m.initiales,
                      m.groupe,
                      m.adresse,
                      m.codePostal,
                      m.ville,
                      m.telephone1,
                      m.typeTel1,
                      m.telephone2,
                      m.typeTel2,
                      kVide,
                      kNull,
                      kNull,
                      kNull,
                      m.email,
                      kVide,
                      kNull,
                      m.estMedecin,
                      kNull,
                      kVide,
                      m.inactif,
                      m.infos[0],
                      m.infos[1],
                      m.infos[2],
                      m.infos[3],
                      m.adeli,
                      m.refInterface,
                      kNull,
                      0,
                      0,
                      kNull});
}

// medecin -1 marks the practice-wide rows, which modifierOptions updates. chaine defaults to an
// invalid QVariant, the same as kNull.
void ajouterOption(TChargeur& c, int medecin, const QString& mnemonique, const QVariant& num,
                   const QVariant& chaine = QVariant()) {
    c.ajouter(QStringLiteral("OPT_PARAM_MEDECIN"),
              colonnes("code_param_medecin,mnemonique,code_medecin,valeur_num,valeur_chaine"),
              {mnemonique, medecin, num, chaine});
}

// Label, ordre, inactif of a generic reference table.
void ajouterReference(TChargeur& c, const QString& table, const char* cle, const char* libelle,
                      const QVariant& texte, const QVariant& ordre, int inactif) {
    // Writes label, ordre and inactif under the table's own key and label column names.
    c.ajouter(table,
              {QString::fromLatin1(cle), QString::fromLatin1(libelle), QStringLiteral("ordre"),
               QStringLiteral("inactif")},
              {texte, ordre, inactif});
}

void chargerUtilisateurs(TChargeur& c, const TCabinet& cabinet) {
    // A group made for summer locums, never given a user.
    c.ajouter(QStringLiteral("GLB_GROUPE"),
              colonnes("code_groupe,lib_groupe,est_medecin,ordre,inactif"),
              {QStringLiteral("Remplaçants d'été"), -1, 4, 0});
    // The same doctor twice: the second record, made again after a move, is the active one.
    Medecin ancien;
    // ancien is the inactive first record. actif below starts as a copy of it.
    ancien.nom = QStringLiteral("DURAND");
    ancien.prenom = QStringLiteral("Marc");
    ancien.titre = kNull;
    ancien.titreSuite = kVide;
    ancien.initiales = QStringLiteral("MD");
    ancien.groupe = int(GroupeMedecins);
    ancien.adresse =
        memo(kLf, {QStringLiteral("3 chemin des Vignes"), QStringLiteral("Lieu-dit l'Orée")});
    ancien.codePostal = QStringLiteral("69380");
    ancien.ville = QStringLiteral("CHAZAY-D'AZERGUES");
    ancien.email = kNull;
    ancien.estMedecin = -1;
    ancien.inactif = -1;
    ancien.infos[0] = kNull;
    ancien.infos[1] = kVide;
    ancien.adeli = QStringLiteral("690555111");
    ajouterMedecin(c, ancien);
    // Copying keeps nom, prenom, initiales, groupe and estMedecin -1 identical. The two rows then
    // differ in title NULL versus empty, LF versus CR LF address, town, phone, e-mail, infos and
    // adeli.
    Medecin actif = ancien;
    actif.titre = QStringLiteral("Docteur");
    actif.titreSuite = kNull;
    actif.adresse = memo(kCrLf, {QStringLiteral("Avenue Louise 54"), QStringLiteral("Boîte 3")});
    actif.codePostal = QStringLiteral("1050");
    actif.ville = QStringLiteral("BRUXELLES");
    actif.telephone1 = QStringLiteral("+32 2 555 12 34");
    actif.typeTel1 = 3;
    actif.email = kVide;
    actif.inactif = 0;
    actif.infos[0] = kVide;
    actif.infos[1] = kNull;
    actif.adeli = kVide;
    // Only this active record's key is kept, for the rights rows below.
    const int durand = ajouterMedecin(c, actif);
    // Every text as long as its column, quotes and apostrophes included.
    Medecin long_;
    // Becomes O'NEILL followed by the motif, cut to exactly 50 characters. The other fields follow
    // the same rule with their own lengths.
    long_.nom = TexteLong(QStringLiteral("O'NEILL"), 50);
    long_.prenom = TexteLong(QStringLiteral("Marie-Noëlle"), 50);
    long_.titre = TexteLong(QStringLiteral("Secrétaire"), 120);
    long_.titreSuite = TexteLong(QStringLiteral("Accueil"), 120);
    // The initials hold both an apostrophe and a double quote.
    long_.initiales = QStringLiteral("M'O\"N");
    long_.groupe = int(GroupeSecretariat);
    long_.adresse = TexteLong(QStringLiteral("Résidence"), 118);
    long_.codePostal = QStringLiteral("L-123");
    long_.ville = TexteLong(QStringLiteral("ESCH"), 50);
    long_.telephone1 = TexteLong(QStringLiteral("04 78"), 50);
    long_.typeTel1 = 1;
    long_.email = TexteLong(QStringLiteral("secretariat'"), 120);
    for (int i = 0; i < 4; ++i)
        long_.infos[i] = TexteLong(QStringLiteral("Info %1").arg(i + 1), 254);
    long_.adeli = TexteLong(QStringLiteral("ADELI"), 50);
    long_.refInterface = TexteLong(QStringLiteral("REF"), 50);
    ajouterMedecin(c, long_);
    // A former associate whose group was deleted, and a record left without a name.
    Medecin orphelin;
    orphelin.nom = QStringLiteral("VIDAL");
    orphelin.prenom = QStringLiteral("Paul");
    orphelin.groupe = int(GroupeSupprime);
    // estMedecin 0 here and the default -9 kept by long_ and sansNom sit beside the -1 of DURAND's
    // two rows.
    orphelin.estMedecin = 0;
    orphelin.inactif = -1;
    ajouterMedecin(c, orphelin);
    Medecin sansNom;
    // nom is empty text, while prenom is NULL.
    sansNom.nom = kVide;
    sansNom.prenom = kNull;
    sansNom.groupe = int(GroupeSecretariat);
    sansNom.inactif = -1;
    ajouterMedecin(c, sansNom);

    // Rights and options of users who are gone.
    const int lefebvre = cabinet.utilisateurs.value(0);
    const QStringList acl = colonnes("code_acl_medecin,code_medecin,code_medauth,code_groupe");
    // These rows pair the deleted user with lefebvre in both columns, then lefebvre with the
    // deleted group, then the active DURAND with lefebvre.
    c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {int(MedecinSupprime), lefebvre, 0});
    c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {lefebvre, int(MedecinSupprime), 0});
    c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {lefebvre, 0, int(GroupeSupprime)});
    c.ajouter(QStringLiteral("ACL_MEDECIN"), acl, {durand, lefebvre, 0});
    ajouterOption(c, MedecinSupprime, QStringLiteral("LISTE_LIMITE"), 50);
    // A style row whose owner is the deleted user.
    c.ajouter(QStringLiteral("OPT_STYLE"),
              colonnes("code_style,code_medecin,libelle,font_name,gras,italique,souligne,barre,"
                       "couleur,fond,surligne"),
              {int(MedecinSupprime), QStringLiteral("Ancien style"), QStringLiteral("Arial"), 0, 0,
               0, 0, 0, 16777215, 0});
}

void chargerOptions(TChargeur& c, const TCabinet& cabinet) {
    // The user who logs in first (the nurse) kept values set by hand in the base.
    const int blanc = cabinet.utilisateurs.value(6);
    const int lefebvre = cabinet.utilisateurs.value(0);
    ajouterOption(c, blanc, QStringLiteral("NTO_CONSULTATION"), 25);
    // Values outside what the pages offer: a negative NTO_ORDONNANCE, a NULL NTO_SYNTHESE, and
    // below a port of 99999, above 65535, the highest TCP port.
    ajouterOption(c, blanc, QStringLiteral("NTO_ORDONNANCE"), -3);
    ajouterOption(c, blanc, QStringLiteral("NTO_SYNTHESE"), kNull);
    ajouterOption(c, blanc, QStringLiteral("FILTRE_COURRIER"), 9);
    ajouterOption(c, blanc, QStringLiteral("EMAIL_METHODE"), 7);
    ajouterOption(c, blanc, QStringLiteral("EMAIL_PORT"), 99999);
    // The host string is NULL while the sender is empty text.
    ajouterOption(c, blanc, QStringLiteral("EMAIL_HOST"), 0, kNull);
    ajouterOption(c, blanc, QStringLiteral("EMAIL_EMET"), 0, kVide);
    ajouterOption(c, blanc, QStringLiteral("EMAIL_PDF_SUJET"), 0,
                  TexteLong(QStringLiteral("Compte rendu"), 255));
    // The body is an LF memo with an empty line and a double-quoted team name. value(0)'s body
    // below uses CR LF.
    ajouterOption(c, blanc, QStringLiteral("EMAIL_PDF_CORPS"), 0,
                  memo(kLf, {QStringLiteral("Bonjour,"), kVide,
                             QStringLiteral("Veuillez trouver ci-joint le document."),
                             QStringLiteral("L'équipe \"soins\"")}));
    ajouterOption(c, blanc, QStringLiteral("COULEUR_CONSULT"), -5);
    ajouterOption(c, blanc, QStringLiteral("EtapesConsultation"), 0, QStringLiteral("1;;99;2"));
    ajouterOption(c, lefebvre, QStringLiteral("EMAIL_PDF_CORPS"), 0,
                  memo(kCrLf, {QStringLiteral("Cher confrère,"), QStringLiteral("Bien à vous.")}));
    // A practice option never set, beside its twins.
    ajouterOption(c, -1, QStringLiteral("INC_QCM_INDEX"), kNull, kNull);
}

// Values of the demo's options that years of use left outside what the pages offer.
void modifierOptions(TCConnexion& cnx) {
    // One option: its mnemonic and the two values to store.
    struct M {
        const char* mnemonique;
        QVariant num, chaine;
    };
    const QList<M> valeurs = {
        {"GED_MAXI", -4, kNull},
        {"JRN_INTERVANO", 100000, kNull},
        {"VERSION_CCAM", 999, kNull},
        {"HPR_AGE_MIN", -1, kNull},
        {"TypeTelPat4", 999, kNull},
        {"TypeTelCor4", kNull, kNull},
        {"CHAMP_LIBRE_5", 9, kNull},
        {"CHAMP_LIBRE_6", 1, kVide},
        {"PARAM_EXTRAIT", -1,
         memo(kLf, {QStringLiteral("Extraction pour l'étude \"ESPRIT\""),
                    QStringLiteral("Ne pas transmettre les noms.")})},
    };
    // UPDATE, not INSERT: only rows already held for code_medecin -1 change, and a mnemonic
    // without such a row changes nothing. The query is prepared again for each value.
    for (const M& m : valeurs) {
        QSqlQuery& q = cnx.Preparer(
            QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET valeur_num = :num, valeur_chaine = "
                           ":chaine WHERE code_medecin = -1 AND mnemonique = :mnemonique"));
        // An invalid variant is bound as a null of type int or QString, so the parameter keeps its
        // type while being NULL.
        q.bindValue(QStringLiteral(":num"),
                    m.num.isValid() ? m.num : QVariant(QMetaType::fromType<int>()));
        q.bindValue(QStringLiteral(":chaine"),
                    m.chaine.isValid() ? m.chaine : QVariant(QMetaType::fromType<QString>()));
        q.bindValue(QStringLiteral(":mnemonique"), QString::fromLatin1(m.mnemonique));
        cnx.Executer(q);
    }
}

void chargerReferences(TChargeur& c) {
    // Four phone types with ordre 7, 8, NULL and 9, including one label at full length and one
    // empty label.
    const QString tel = QStringLiteral("REF_TYPE_TELEPHONE");
    const char* cleTel = "code_type_telephone";
    const char* libTel = "lib_type_telephone";
    ajouterReference(c, tel, cleTel, libTel, QStringLiteral("Portable"), 7, 0);
    ajouterReference(c, tel, cleTel, libTel, QStringLiteral("Fax"), 8, -1);
    ajouterReference(c, tel, cleTel, libTel, TexteLong(QStringLiteral("Ligne d'astreinte"), 50),
                     kNull, 0);
    ajouterReference(c, tel, cleTel, libTel, kVide, 9, -1);

    // One generic table: its name, its key and label columns, and the label to repeat.
    struct R {
        const char* table;
        const char* cle;
        const char* libelle;
        const char* doublon;
    };
    // Each table gets a label twice more, once active and once inactive, and a full-length one.
    const QList<R> tables = {
        {"REF_COR_FONCTION", "code_cor_fonction", "lib_cor_fonction", "Cardiologue"},
        {"REF_PROFESSION", "code_profession", "lib_profession", "Infirmier"},
        {"REF_TYPE_CONTRAT", "code_type_contrat", "lib_type_contrat", "Mutuelle"},
        {"REF_STATUTDOS", "code_statut", "lib_statut", "Archivé"},
        {"GED_CATEGORIE", "code_categorie", "lib_categorie", "Biologie"},
        {"REF_TYPE_COLLATERAUX", "code_type_collateraux", "libelle", "Père"},
        {"RCT_MODE_REGLEMENT", "code_mode_reglement", "libelle", "Chèque"},
    };
    for (const R& r : tables) {
        const QString table = QString::fromLatin1(r.table);
        // Labels carry accents, so they are read as UTF-8, while the ASCII table and column names
        // are read as Latin-1.
        const QString doublon = QString::fromUtf8(r.doublon);
        // The label goes in at ordre 50 active and 51 inactive, then padded to 50 characters at
        // ordre 52.
        ajouterReference(c, table, r.cle, r.libelle, doublon, 50, 0);
        ajouterReference(c, table, r.cle, r.libelle, doublon, 51, -1);
        ajouterReference(c, table, r.cle, r.libelle, TexteLong(doublon, 50), 52, 0);
    }
    // Labels never typed: empty in one table, NULL in another.
    ajouterReference(c, QStringLiteral("REF_TYPE_COLLATERAUX"), "code_type_collateraux", "libelle",
                     kVide, 52, -1);
    // A label and ordre both NULL, inactive. The empty REF_TYPE_COLLATERAUX label above takes
    // ordre 52, the same ordre as that table's padded label.
    ajouterReference(c, QStringLiteral("REF_PROFESSION"), "code_profession", "lib_profession",
                     kNull, kNull, -1);
    // Values after the key: label Madame, code_sexe 2, type_civilite 3, ordre 9, inactif -1.
    c.ajouter(QStringLiteral("REF_CIVILITE"),
              colonnes("code_civilite,lib_civilite,code_sexe,type_civilite,ordre,inactif"),
              {QStringLiteral("Madame"), 2, 3, 9, -1});

    // Towns across the borders, and postcodes as long as the column.
    const QList<QPair<QVariant, QVariant>> villes = {
        {QStringLiteral("1000"), QStringLiteral("BRUXELLES")},
        {QStringLiteral("4000"), QStringLiteral("LIEGE")},
        {QStringLiteral("7500"), QStringLiteral("TOURNAI")},
        {QStringLiteral("1201"), QStringLiteral("GENEVE")},
        {QStringLiteral("1003"), QStringLiteral("LAUSANNE")},
        {QStringLiteral("L-1009"), QStringLiteral("LUXEMBOURG")},
        {QStringLiteral("L-4002"), QStringLiteral("ESCH-SUR-ALZETTE")},
        {QStringLiteral("L-9999-XYZ"), QStringLiteral("WEISWAMPACH")},
        {TexteLong(QStringLiteral("L-1234"), 50), TexteLong(QStringLiteral("L'ISLE"), 50)},
        {kVide, QStringLiteral("SANS CODE POSTAL")},
        {kNull, QStringLiteral("CODE POSTAL INCONNU")},
    };
    // Each pair is a postcode and a town. The postcode may be empty, NULL or padded to 50
    // characters.
    for (const auto& [cp, ville] : villes)
        c.ajouter(QStringLiteral("REF_VILLE"), colonnes("code_ville,code_postal,ville"),
                  {cp, ville});
}

void chargerPasserelles(TChargeur& c, const TCabinet& cabinet) {
    // Nine columns with the key first; each row below gives the other eight.
    const QStringList i = colonnes("code_interface,libelle,mnemonique,type_interface,mode,"
                                   "champ_iup,champ_isp,implemente,options");
    // The laboratory's gateway made twice, by two versions of the other program.
    const int cerba1 =
        c.ajouter(QStringLiteral("OPT_INTERFACE"), i,
                  {QStringLiteral("Laboratoire Cerballiance"), QStringLiteral("CERBA"), 3, 0, kVide,
                   kNull, QStringLiteral("oui"),
                   memo(kLf, {QStringLiteral("HOTE=ftp.cerba.fr"), QStringLiteral("PORT=21")})});
    // This twin differs from cerba1 in NULL versus empty IUP and ISP fields, a NULL implemente and
    // CR LF options. Both keys are kept for the patient links.
    const int cerba2 = c.ajouter(
        QStringLiteral("OPT_INTERFACE"), i,
        {QStringLiteral("Laboratoire Cerballiance"), QStringLiteral("CERBA"), 3, 0, kNull, kVide,
         kNull, memo(kCrLf, {QStringLiteral("HOTE=sftp.cerba.fr"), QStringLiteral("PORT=22")})});
    // Type 7, mode 1, every text at full length, implemente empty and options NULL.
    c.ajouter(QStringLiteral("OPT_INTERFACE"), i,
              {TexteLong(QStringLiteral("Centre d'imagerie"), 50),
               TexteLong(QStringLiteral("IMAGERIE"), 255), 7, 1,
               TexteLong(QStringLiteral("IUP"), 255), TexteLong(QStringLiteral("ISP"), 255), kVide,
               kNull});
    const QStringList si = colonnes("code_sig_interface,code_patient,code_interface,identifiant");
    // Patient code 1 is linked to both twins, the second time with no identifier. Patient 2 also
    // points at the deleted gateway.
    c.ajouter(QStringLiteral("SIG_INTERFACE"), si, {1, cerba1, QStringLiteral("CERBA-000123")});
    c.ajouter(QStringLiteral("SIG_INTERFACE"), si, {2, cerba2, QStringLiteral("CERBA-000456")});
    c.ajouter(QStringLiteral("SIG_INTERFACE"), si, {1, cerba2, kNull});
    c.ajouter(QStringLiteral("SIG_INTERFACE"), si,
              {2, int(PasserelleSupprimee), QStringLiteral("X-77")});

    // One laboratory account for the whole practice, and logins whose user or gateway is gone.
    const QStringList sm =
        colonnes("code_sig_medecin,code_medecin,code_interface,identifiant,mot_de_passe");
    // value(2) is why at least three gateways are required.
    const int bioparc = cabinet.interfaces.value(2);
    const int sigems = cabinet.interfaces.value(0);
    // Users 0 and 1 share one login and password on the same gateway.
    for (int u : {cabinet.utilisateurs.value(0), cabinet.utilisateurs.value(1)})
        c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
                  {u, bioparc, QStringLiteral("cabinet-du-parc"), QStringLiteral("commun")});
    // The value(6) user has a login row on cerba1 with both identifier and password NULL.
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {cabinet.utilisateurs.value(6), cerba1, kNull, kNull});
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {int(MedecinSupprime), sigems, QStringLiteral("ancien"), kVide});
    c.ajouter(QStringLiteral("SIG_MEDECIN"), sm,
              {cabinet.utilisateurs.value(0), int(PasserelleSupprimee), QStringLiteral("alefebvre"),
               QStringLiteral("x")});

    // Code-list elements left without their reference, and those of a deleted gateway.
    const QStringList n =
        colonnes("code_nomcl,code_passerelle,nomenclature,code_element,nature,libelle,valeur");
    // Values after the key: gateway, code list, element code, nature, label, value. The element
    // code is empty in this row and NULL in the next, and the nature is NULL in the third row.
    c.ajouter(QStringLiteral("REF_NOMENCLATURE"), n,
              {sigems, QStringLiteral("SEXE"), kVide, QStringLiteral("Patient"),
               QStringLiteral("Indéterminé"), QStringLiteral("3")});
    c.ajouter(QStringLiteral("REF_NOMENCLATURE"), n,
              {sigems, QStringLiteral("SERVICE"), kNull, QStringLiteral("Séjour"),
               QStringLiteral("Urgences"), kNull});
    c.ajouter(QStringLiteral("REF_NOMENCLATURE"), n,
              {sigems, QStringLiteral("SERVICE"), QStringLiteral("SSR"), kNull,
               TexteLong(QStringLiteral("Soins de suite"), 255),
               TexteLong(QStringLiteral("Valeur"), 255)});
    // Points at the deleted gateway.
    c.ajouter(QStringLiteral("REF_NOMENCLATURE"), n,
              {int(PasserelleSupprimee), QStringLiteral("EXAMEN"), QStringLiteral("GLY"),
               QStringLiteral("Biologie"), QStringLiteral("Glycémie"), QStringLiteral("B0003")});

    // Shortcuts: parameters on several lines both ways, every text at its full length.
    const QStringList r =
        colonnes("code_raccourci,libelle,mnemonique,chemin,params,ordre,waitEndProcess,actifLogin,"
                 "actifListe,actifDossier,groups,users,computername,reduceApp,ImageIndex");
    // Fourteen values after the key. groups holds the deleted group's code between commas, users
    // is NULL, computername is empty and ImageIndex is NULL.
    c.ajouter(QStringLiteral("OPT_RACCOURCI"), r,
              {QStringLiteral("Téléservice ancien"), QStringLiteral("Télé"),
               QStringLiteral("C:\\Program Files\\Tele\\tele.exe"),
               memo(kLf, {QStringLiteral("-a"), QStringLiteral("-b")}), 10, 0, 0, 1, 1,
               QStringLiteral(",%1,").arg(int(GroupeSupprime)), kNull, kVide, 0, kNull});
    // Same ordre 10 as the first shortcut. groups, users and computername are all *, and
    // ImageIndex is 4.
    c.ajouter(QStringLiteral("OPT_RACCOURCI"), r,
              {TexteLong(QStringLiteral("Outil d'\"export\""), 255),
               TexteLong(QStringLiteral("Export"), 255), TexteLong(QStringLiteral("C:\\"), 255),
               memo(kCrLf, {QStringLiteral("-x"), QStringLiteral("-y")}), 10, 0, 0, 0, 1,
               QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), 0, 4});
}

void chargerCompta(TChargeur& c, const TCabinet& cabinet) {
    const QStringList k = colonnes(
        "code_cle_acte,code_medecin,code_cac,libelle,indice,pourcentage,base_calcul,inactif");
    const int blanc = cabinet.utilisateurs.value(6);
    // Values after the key: user, code_cac, label, indice, pourcentage, base_calcul, inactif. The
    // two Nouvelle Clé rows are identical, and the value(6) user has the same AMI key once active
    // and once inactive.
    const QList<QVariantList> cles = {
        {int(CompteSuperviseur), 0, QStringLiteral("G - Consultation"), 25.0, 100.0, 1.0, -1},
        {int(CompteSuperviseur), 0, QStringLiteral("VG - Visite"), 30.0, 100.0, 1.0, 0},
        {int(CompteSuperviseur), 0, QStringLiteral("Nouvelle Clé"), 0.0, 100.0, 1.0, 0},
        {int(CompteSuperviseur), 0, QStringLiteral("Nouvelle Clé"), 0.0, 100.0, 1.0, 0},
        {int(CompteSuperviseur), 0, TexteLong(QStringLiteral("Forfait d'\"astreinte\""), 50), 1.5,
         100.0, 1.0, 0},
        {int(MedecinSupprime), 0, kNull, kNull, kNull, kNull, -1},
        {blanc, 0, QStringLiteral("AMI 1 - Acte infirmier"), 3.15, 100.0, 1.0, 0},
        {blanc, 0, QStringLiteral("AMI 1 - Acte infirmier"), 3.15, 100.0, 1.0, -1},
        {blanc, 0, kVide, 0.0, 100.0, 1.0, 0},
        {int(MedecinSupprime), 0, QStringLiteral("C - Consultation"), 23.0, 100.0, 1.0, 0},
    };
    for (const QVariantList& v : cles)
        c.ajouter(QStringLiteral("RCT_CLE_ACTE"), k, v);
    const QStringList b =
        colonnes("code_banque,raison_sociale,adresse1,adresse2,code_postal,ville,telephone,"
                 "interlocuteur,note,ordre,inactif");
    // The first bank has only empty or NULL texts, and the second is all NULL and inactive. ordre
    // runs from 11 to 14.
    const QList<QVariantList> banques = {
        {kVide, kVide, kNull, kVide, kVide, kNull, kVide, kNull, 11, 0},
        {kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull, 12, -1},
        {QStringLiteral("BGL BNP Paribas"), QStringLiteral("50 avenue J.F. Kennedy"), kNull,
         QStringLiteral("L-2951"), QStringLiteral("LUXEMBOURG"), QStringLiteral("+352 42 42-1"),
         QStringLiteral("M. Schmit"),
         memo(kCrLf, {QStringLiteral("Compte du cabinet"), QStringLiteral("IBAN LU…")}), 13, 0},
        {TexteLong(QStringLiteral("Banque Cantonale de Genève"), 255),
         TexteLong(QStringLiteral("Quai de l'Île"), 50), TexteLong(QStringLiteral("CP"), 50),
         TexteLong(QStringLiteral("CH-1204"), 50), TexteLong(QStringLiteral("GENEVE"), 50),
         TexteLong(QStringLiteral("+41"), 50), TexteLong(QStringLiteral("Mme D'Aubigné"), 50),
         memo(kLf, {QStringLiteral("Ancien compte"), QStringLiteral("clos en 2019")}), 14, 0},
    };
    for (const QVariantList& v : banques)
        c.ajouter(QStringLiteral("RCT_BANQUE"), b, v);
}

void chargerClinique(TChargeur& c, const TCabinet& cabinet) {
    // A history item as long as its column, and class memberships whose item or class is gone.
    const int long_ =
        c.ajouter(QStringLiteral("ANT_ANTECEDENT"), colonnes("code_antecedent,libelle"),
                  {TexteLong(QStringLiteral("Allergie à l'\"Augmentin\""), 255)});
    c.ajouter(QStringLiteral("ANT_ANTECEDENT"), colonnes("code_antecedent,libelle"),
              {QStringLiteral("Asthme")});
    // Three classes: the nurses' class with a padded label, one owned by the deleted user, and one
    // of the deleted group.
    const QStringList classe = colonnes("code_classe,code_groupe,code_medecin,libelle");
    const int soins = c.ajouter(QStringLiteral("ANT_CLASSE"), classe,
                                {int(GroupeParamedical), kNull,
                                 TexteLong(QStringLiteral("Traitement d'\"escarres\""), 50)});
    c.ajouter(QStringLiteral("ANT_CLASSE"), classe,
              {kNull, int(MedecinSupprime), QStringLiteral("Mes patients")});
    c.ajouter(QStringLiteral("ANT_CLASSE"), classe,
              {int(GroupeSupprime), kNull, QStringLiteral("Classe d'un groupe supprimé")});
    const QStringList tc = colonnes("code_tc,code_antecedent,code_classe");
    // The padded item is linked to the nurses' class. The next two links each put ParentSupprime
    // on one side.
    c.ajouter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), tc, {long_, soins});
    c.ajouter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), tc, {long_, int(ParentSupprime)});
    c.ajouter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), tc, {int(ParentSupprime), soins});
    // History items are not among the sizes ChargerCabinetAncien checks, so first() is guarded by
    // isEmpty.
    if (!cabinet.antecedents.isEmpty())
        c.ajouter(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), tc,
                  {cabinet.antecedents.first(), soins});

    // A consultation type of the nurses with a NULL incidence, and tasks of a deleted type.
    const int type = c.ajouter(
        QStringLiteral("CON_TYPE_CONSULTATION"),
        colonnes("code_type_cons,code_groupe,libelle,options"),
        {int(GroupeParamedical), TexteLong(QStringLiteral("Pansement d'\"ulcère\""), 50), kNull});
    // Three script rows: one with a NULL incidence, one with an empty incidence and a deleted
    // element, and one belonging to a deleted consultation type.
    const QStringList s =
        colonnes("code_script,code_type_cons,type_element,code_element,ordre,incidence");
    c.ajouter(QStringLiteral("CON_SCRIPT"), s, {type, 5, 5, 1, kNull});
    c.ajouter(QStringLiteral("CON_SCRIPT"), s, {type, 3, int(ParentSupprime), 2, kVide});
    c.ajouter(QStringLiteral("CON_SCRIPT"), s, {int(ParentSupprime), 5, 1, 1, kNull});
    // A type with options 0 under the deleted group.
    c.ajouter(QStringLiteral("CON_TYPE_CONSULTATION"),
              colonnes("code_type_cons,code_groupe,libelle,options"),
              {int(GroupeSupprime), QStringLiteral("Type d'un groupe supprimé"), 0});
    // Links questionnaire 1 to a deleted question.
    c.ajouter(QStringLiteral("QUE_TC_QUESTIONNAIRE_QUESTION"),
              colonnes("code_tc,code_questionnaire,code_question"), {1, int(ParentSupprime)});
}

void chargerListes(TChargeur& c) {
    const QStringList l = colonnes("code_liste_patient,libelle,ordre,inactif,code_filtre");
    // ordre and code_filtre are NULL.
    c.ajouter(QStringLiteral("PAR_LISTE_PATIENT"), l,
              {QStringLiteral("Liste standard"), kNull, 0, kNull});
    // The padded list points at a deleted filter. Its key is kept for the columns below.
    const int longue =
        c.ajouter(QStringLiteral("PAR_LISTE_PATIENT"), l,
                  {TexteLong(QStringLiteral("Liste d'\"été\""), 50), 5, 0, int(ParentSupprime)});
    const QStringList col = colonnes("code_colonne,code_liste_patient,champ,libelle,ordre,trier");
    // Two columns share ordre 1, with trier NULL and 0. The third column belongs to a deleted
    // list.
    c.ajouter(QStringLiteral("PAR_LISTE_COLONNE"), col,
              {longue, QStringLiteral("nom"), kNull, 1, kNull});
    c.ajouter(QStringLiteral("PAR_LISTE_COLONNE"), col,
              {longue, QStringLiteral("prenom"), kVide, 1, 0});
    c.ajouter(QStringLiteral("PAR_LISTE_COLONNE"), col,
              {int(ParentSupprime), QStringLiteral("nom"), QStringLiteral("Nom"), 1, 1});
    // Eleven values after the key. This detail belongs to a deleted filter.
    c.ajouter(QStringLiteral("PAR_FILTRE_DETAILS"),
              colonnes("code_item_filtre,code_filtre,operateur,type_item,code,champ_fusion,"
                       "incidence_reponse1,incidence_reponse2,type_valeurs,reponse1,reponse2,"
                       "contexte"),
              {int(ParentSupprime), 0, 0, 0, QStringLiteral("age"), kNull, kNull, 1,
               QStringLiteral("18"), kNull, kNull});
    // A letter template owned by the deleted user, with date_usage NULL.
    c.ajouter(QStringLiteral("COU_MODELE_COURRIER"),
              colonnes("code_modele_courrier,nom_fichier,libelle,code_medecin,code_groupe,"
                       "sauvegarder,etape_correspondant,nb_exemplaire,id_imprimante,type_modele,"
                       "date_usage"),
              {QStringLiteral("ancien-associe.rtf"), QStringLiteral("Modèle d'un ancien associé"),
               int(MedecinSupprime), kNull, 0, 1, -1, 0, 0, kNull});
}

} // namespace

// Appends the 33-character motif until the text reaches n characters, cuts it to n, then turns a
// final space into a dot. Example: TexteLong("REF", 50) grows from 3 to 36 to 69 characters and is
// cut to 50; its 50th character, the space after », becomes a dot. A debut longer than n is only
// cut, and n 0 gives empty text.
QString TexteLong(const QString& debut, int n) {
    static const QString motif = QStringLiteral(" l'« ancien » \"cabinet\" d'Élise, ");
    QString texte = debut;
    while (texte.size() < n)
        texte += motif;
    texte.truncate(n);
    if (texte.endsWith(QLatin1Char(' ')))
        texte[n - 1] = QLatin1Char('.');
    return texte;
}

void ChargerCabinetAncien(TChargeur& c, const TCabinet& cabinet) {
    // Users are read up to value(6) and gateways up to value(2), so a smaller practice is refused
    // before any row is added.
    if (cabinet.utilisateurs.size() < 7 || cabinet.interfaces.size() < 3)
        throw EErreur(QStringLiteral("Le cabinet ancien s'ajoute au cabinet de démonstration."));
    chargerUtilisateurs(c, cabinet);
    chargerOptions(c, cabinet);
    chargerReferences(c);
    chargerPasserelles(c, cabinet);
    chargerCompta(c, cabinet);
    chargerClinique(c, cabinet);
    chargerListes(c);
    // vider runs after all the loaders. modifierOptions then runs its UPDATEs on c.connexion()
    // rather than through the loader.
    c.vider();
    modifierOptions(c.connexion());
}

} // namespace Demo
