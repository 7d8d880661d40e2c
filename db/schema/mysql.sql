-- TavAdmin database schema, MySQL / MariaDB.
-- InnoDB for real transactions, latin1 (the server's cp1252) for texts.
-- Keys are AUTO_INCREMENT, read back with LAST_INSERT_ID().
-- `groups` (OPT_RACCOURCI) is a reserved word from MySQL 8.0.2 on: always write it in backquotes.

-- Options of the practice (code_medecin = -1) and of each user
CREATE TABLE OPT_PARAM_MEDECIN (
    code_param_medecin INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    mnemonique         VARCHAR(50),
    code_medecin       INTEGER,
    valeur_num         INTEGER,
    valeur_chaine      MEDIUMTEXT
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_OPM_MEDECIN ON OPT_PARAM_MEDECIN (code_medecin, mnemonique);
CREATE INDEX IX_OPM_MNEMONIQUE ON OPT_PARAM_MEDECIN (mnemonique);

-- Saved window placements
CREATE TABLE OPT_PARAM_ECRAN (
    code_param_ecran INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_medecin     INTEGER,
    station          VARCHAR(50),
    nom_fenetre      VARCHAR(50),
    gauche           INTEGER,
    haut             INTEGER,
    largeur          INTEGER,
    hauteur          INTEGER,
    etat             INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_OPE_MEDECIN ON OPT_PARAM_ECRAN (code_medecin, nom_fenetre);

-- Character styles of the users
CREATE TABLE OPT_STYLE (
    code_style   INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_medecin INTEGER,
    libelle      VARCHAR(50),
    font_name    VARCHAR(50),
    gras         SMALLINT,
    italique     SMALLINT,
    souligne     SMALLINT,
    barre        SMALLINT,
    couleur      INTEGER,
    fond         INTEGER,
    surligne     INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_OST_MEDECIN ON OPT_STYLE (code_medecin);

-- Shortcuts to outside programs (flags 1/0; groups and users filtered with COLLATE FR_FR)
CREATE TABLE OPT_RACCOURCI (
    code_raccourci INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle        VARCHAR(255),
    mnemonique     VARCHAR(255),
    chemin         VARCHAR(255),
    params         VARCHAR(255),
    ordre          INTEGER,
    waitEndProcess SMALLINT,
    actifLogin     SMALLINT,
    actifListe     SMALLINT,
    actifDossier   SMALLINT,
    `groups`       VARCHAR(255),
    users          VARCHAR(255),
    computername   VARCHAR(255),
    reduceApp      SMALLINT,
    ImageIndex     INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Gateways to other software
CREATE TABLE OPT_INTERFACE (
    code_interface INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle        VARCHAR(50),
    mnemonique     VARCHAR(255),
    type_interface INTEGER,
    mode           SMALLINT,
    champ_iup      VARCHAR(255),
    champ_isp      VARCHAR(255),
    implemente     VARCHAR(50),
    options        MEDIUMTEXT
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Users (adeli, ref_interface, cps_empreinte, cps_numero are the optional columns)
CREATE TABLE GLB_MEDECIN (
    code_medecin         INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    nom                  VARCHAR(50),
    prenom               VARCHAR(50),
    titre                VARCHAR(120),
    titre_suite          VARCHAR(120),
    initiales            VARCHAR(5),
    code_groupe          INTEGER,
    adresse              VARCHAR(118),
    code_postal          VARCHAR(5),
    ville                VARCHAR(50),
    telephone1           VARCHAR(50),
    type_tel1            INTEGER,
    telephone2           VARCHAR(50),
    type_tel2            INTEGER,
    telephone3           VARCHAR(50),
    type_tel3            INTEGER,
    telephone4           VARCHAR(50),
    type_tel4            INTEGER,
    e_mail               VARCHAR(120),
    mot_passe_medecin    VARCHAR(50),
    mot_passe_secretaire VARCHAR(50),
    est_medecin          SMALLINT,
    connected            VARCHAR(50),
    dernier_responsable  VARCHAR(50),
    inactif              SMALLINT DEFAULT 0,
    info_pers1           VARCHAR(254),
    info_pers2           VARCHAR(254),
    info_pers3           VARCHAR(254),
    info_pers4           VARCHAR(254),
    adeli                VARCHAR(50),
    ref_interface        VARCHAR(50),
    cps_empreinte        VARCHAR(255),
    cps_numero           INTEGER,
    est_remplacant       SMALLINT,
    cps_empreinte2       VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_GME_GROUPE ON GLB_MEDECIN (code_groupe);

-- User groups
CREATE TABLE GLB_GROUPE (
    code_groupe INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_groupe  VARCHAR(255),
    est_medecin SMALLINT,
    ordre       SMALLINT,
    inactif     SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Patients
CREATE TABLE GLB_PATIENT (
    code_patient   INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    nom            VARCHAR(255),
    prenom         VARCHAR(255),
    date_naissance DATE,
    nom_naissance  VARCHAR(255),
    adresse        VARCHAR(255),
    code_postal    VARCHAR(50),
    ville          VARCHAR(255),
    numero_dossier VARCHAR(50),
    code_medecin   INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_GPA_NOM ON GLB_PATIENT (nom, prenom);
CREATE INDEX IX_GPA_MEDECIN ON GLB_PATIENT (code_medecin);

-- Per-user access lists
CREATE TABLE ACL_MEDECIN (
    code_acl_medecin INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_medecin     INTEGER,
    code_medauth     INTEGER,
    code_groupe      INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_ACM_MEDECIN ON ACL_MEDECIN (code_medecin);
CREATE INDEX IX_ACM_MEDAUTH ON ACL_MEDECIN (code_medauth);
CREATE INDEX IX_ACM_GROUPE ON ACL_MEDECIN (code_groupe);

-- Logins of the users to the gateways
CREATE TABLE SIG_MEDECIN (
    code_sig_medecin INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_medecin     INTEGER,
    code_interface   INTEGER,
    identifiant      VARCHAR(50),
    mot_de_passe     VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_SME_MEDECIN ON SIG_MEDECIN (code_medecin);
CREATE INDEX IX_SME_INTERFACE ON SIG_MEDECIN (code_interface);

-- Identifiers of the patients in other software
CREATE TABLE SIG_INTERFACE (
    code_sig_interface INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient       INTEGER,
    code_interface     INTEGER,
    identifiant        VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_SIN_PATIENT ON SIG_INTERFACE (code_patient);
CREATE INDEX IX_SIN_INTERFACE ON SIG_INTERFACE (code_interface);

-- Civilities
CREATE TABLE REF_CIVILITE (
    code_civilite INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_civilite  VARCHAR(50),
    code_sexe     SMALLINT,
    type_civilite SMALLINT,
    ordre         INTEGER,
    inactif       SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Towns
CREATE TABLE REF_VILLE (
    code_ville  INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_postal VARCHAR(50),
    ville       VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_RVI_CODE_POSTAL ON REF_VILLE (code_postal);
CREATE INDEX IX_RVI_VILLE ON REF_VILLE (ville);

-- Telephone types
CREATE TABLE REF_TYPE_TELEPHONE (
    code_type_telephone INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_type_telephone  VARCHAR(50),
    ordre               INTEGER,
    inactif             SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Document categories
CREATE TABLE GED_CATEGORIE (
    code_categorie INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_categorie  VARCHAR(50),
    ordre          INTEGER,
    inactif        SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Kinds of relatives
CREATE TABLE REF_TYPE_COLLATERAUX (
    code_type_collateraux INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle               VARCHAR(50),
    ordre                 INTEGER,
    inactif               SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Functions of correspondents
CREATE TABLE REF_COR_FONCTION (
    code_cor_fonction INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_cor_fonction  VARCHAR(50),
    ordre             INTEGER,
    inactif           SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Professions
CREATE TABLE REF_PROFESSION (
    code_profession INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_profession  VARCHAR(50),
    ordre           INTEGER,
    inactif         SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Contract types
CREATE TABLE REF_TYPE_CONTRAT (
    code_type_contrat INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_type_contrat  VARCHAR(50),
    ordre             INTEGER,
    inactif           SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Record statuses
CREATE TABLE REF_STATUTDOS (
    code_statut INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    lib_statut  VARCHAR(50),
    ordre       INTEGER,
    inactif     SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Payment modes
CREATE TABLE RCT_MODE_REGLEMENT (
    code_mode_reglement INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle             VARCHAR(50),
    ordre               INTEGER,
    inactif             SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Code lists of the gateways
CREATE TABLE REF_NOMENCLATURE (
    code_nomcl      INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_passerelle INTEGER,
    nomenclature    VARCHAR(50),
    code_element    VARCHAR(50),
    nature          VARCHAR(50),
    libelle         VARCHAR(255),
    valeur          VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_RNO_PASSERELLE ON REF_NOMENCLATURE (code_passerelle, nomenclature);

-- History items
CREATE TABLE ANT_ANTECEDENT (
    code_antecedent INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle         VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- History classes of a group or a user
CREATE TABLE ANT_CLASSE (
    code_classe  INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_groupe  INTEGER,
    code_medecin INTEGER,
    libelle      VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_ANC_GROUPE ON ANT_CLASSE (code_groupe);
CREATE INDEX IX_ANC_MEDECIN ON ANT_CLASSE (code_medecin);

-- History items in classes
CREATE TABLE ANT_TC_ANTECEDENT_CLASSE (
    code_tc         INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_antecedent INTEGER,
    code_classe     INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_ATC_ANTECEDENT ON ANT_TC_ANTECEDENT_CLASSE (code_antecedent);
CREATE INDEX IX_ATC_CLASSE ON ANT_TC_ANTECEDENT_CLASSE (code_classe);

-- History items of the patients
CREATE TABLE ANT_ANTECEDENT_PATIENT (
    code_antecedent_patient INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_antecedent         INTEGER,
    code_patient            INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_AAP_ANTECEDENT ON ANT_ANTECEDENT_PATIENT (code_antecedent);
CREATE INDEX IX_AAP_PATIENT ON ANT_ANTECEDENT_PATIENT (code_patient);

-- Comments on the history items of the patients
CREATE TABLE ANT_COMMENTAIRE_PATIENT (
    code_commentaire_patient INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_antecedent          INTEGER,
    code_patient             INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_ACP_ANTECEDENT ON ANT_COMMENTAIRE_PATIENT (code_antecedent);
CREATE INDEX IX_ACP_PATIENT ON ANT_COMMENTAIRE_PATIENT (code_patient);

-- Consultation types (options: bit 0)
CREATE TABLE CON_TYPE_CONSULTATION (
    code_type_cons INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_groupe    INTEGER,
    libelle        VARCHAR(50),
    options        INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_CTC_GROUPE ON CON_TYPE_CONSULTATION (code_groupe);

-- Tasks of a consultation type
CREATE TABLE CON_SCRIPT (
    code_script    INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_type_cons INTEGER,
    type_element   INTEGER,
    code_element   INTEGER,
    ordre          INTEGER,
    incidence      VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_CSC_TYPE_CONS ON CON_SCRIPT (code_type_cons);

-- Consultations
CREATE TABLE CON_CONSULTATION (
    code_consultation INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient      INTEGER,
    code_medecin      INTEGER,
    date_creation     DATETIME,
    donnees           MEDIUMTEXT,
    type_consultation INTEGER,
    locked            SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_CCO_PATIENT ON CON_CONSULTATION (code_patient);
CREATE INDEX IX_CCO_MEDECIN ON CON_CONSULTATION (code_medecin);

-- Lines of the consultations
CREATE TABLE CON_SOUS_CONSULTATION (
    code_ligne        INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_consultation INTEGER,
    niveau            INTEGER,
    genre             INTEGER,
    donnees           MEDIUMTEXT,
    code_donnee       INTEGER,
    no_ordre          INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_CSO_CONSULTATION ON CON_SOUS_CONSULTATION (code_consultation);

-- Questionnaires
CREATE TABLE QUE_QUESTIONNAIRE (
    code_questionnaire      INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle                 VARCHAR(255),
    est_super               SMALLINT,
    sous_questionnaire      VARCHAR(255),
    hidden                  SMALLINT,
    unique_id               VARCHAR(255),
    mode_sauvegarde         INTEGER,
    fusion                  VARCHAR(255),
    lancer_formulaire       INTEGER,
    fenetre_destination     INTEGER,
    question_date_reference INTEGER,
    duree_validite          INTEGER,
    type_duree_validite     INTEGER,
    int_libre               INTEGER,
    libelle_consult         VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Questions
CREATE TABLE QUE_QUESTION (
    code_question        INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_classe_question INTEGER,
    libelle              VARCHAR(255),
    type_question        INTEGER,
    question_user_group  INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_QQU_CLASSE ON QUE_QUESTION (code_classe_question);
CREATE INDEX IX_QQU_TYPE ON QUE_QUESTION (type_question);

-- Questions of the questionnaires
CREATE TABLE QUE_TC_QUESTIONNAIRE_QUESTION (
    code_tc            INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_questionnaire INTEGER,
    code_question      INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_QTC_QUESTIONNAIRE ON QUE_TC_QUESTIONNAIRE_QUESTION (code_questionnaire);
CREATE INDEX IX_QTC_QUESTION ON QUE_TC_QUESTIONNAIRE_QUESTION (code_question);

-- Custom and technical forms
CREATE TABLE FTD_FORMULAIRE (
    code_formulaire    INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    nom                VARCHAR(255),
    type_page          INTEGER,
    no_version         INTEGER,
    code_original      INTEGER,
    statut_release     INTEGER,
    label_release      VARCHAR(255),
    macro_date_normale VARCHAR(255),
    code_page_maitre   INTEGER,
    ordre              INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_FTD_TYPE_PAGE ON FTD_FORMULAIRE (type_page);

-- Letter templates (type_modele: bit 0)
CREATE TABLE COU_MODELE_COURRIER (
    code_modele_courrier INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    nom_fichier          VARCHAR(50),
    libelle              VARCHAR(255),
    code_medecin         INTEGER,
    code_groupe          INTEGER,
    sauvegarder          INTEGER,
    etape_correspondant  INTEGER,
    nb_exemplaire        INTEGER,
    id_imprimante        INTEGER,
    type_modele          INTEGER,
    date_usage           DATE
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_CMC_MEDECIN ON COU_MODELE_COURRIER (code_medecin);
CREATE INDEX IX_CMC_GROUPE ON COU_MODELE_COURRIER (code_groupe);

-- Patient list models (inactif holds a form code, not a flag)
CREATE TABLE PAR_LISTE_PATIENT (
    code_liste_patient INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    libelle            VARCHAR(50),
    ordre              INTEGER,
    inactif            INTEGER DEFAULT 0,
    code_filtre        INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Columns of the patient list models
CREATE TABLE PAR_LISTE_COLONNE (
    code_colonne       INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_liste_patient INTEGER,
    champ              VARCHAR(50),
    libelle            VARCHAR(50),
    ordre              INTEGER,
    trier              SMALLINT
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_PLC_LISTE ON PAR_LISTE_COLONNE (code_liste_patient);

-- Saved filters
CREATE TABLE PAR_FILTRE (
    code_filtre   INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_medecin  INTEGER,
    libelle       VARCHAR(255),
    hors_contexte INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Items of the saved filters
CREATE TABLE PAR_FILTRE_DETAILS (
    code_item_filtre   INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_filtre        INTEGER,
    operateur          INTEGER,
    type_item          INTEGER,
    code               INTEGER,
    champ_fusion       VARCHAR(255),
    incidence_reponse1 VARCHAR(255),
    incidence_reponse2 VARCHAR(255),
    type_valeurs       INTEGER,
    reponse1           VARCHAR(255),
    reponse2           VARCHAR(255),
    contexte           INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_PFD_FILTRE ON PAR_FILTRE_DETAILS (code_filtre);

-- Work journal
CREATE TABLE WRK_JOURNAL (
    code_journal INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    type_element INTEGER,
    date_action  DATETIME,
    signature    VARCHAR(50),
    descriptif   VARCHAR(255),
    journal      MEDIUMTEXT
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_WJO_TYPE ON WRK_JOURNAL (type_element);

-- Internal messages
CREATE TABLE WRK_MESSAGE (
    code_message      INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_destinataire INTEGER,
    persistance       SMALLINT,
    status            INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_WME_DESTINATAIRE ON WRK_MESSAGE (code_destinataire);

-- Acts keys
CREATE TABLE RCT_CLE_ACTE (
    code_cle_acte INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_medecin  INTEGER,
    code_cac      INTEGER,
    libelle       VARCHAR(50),
    indice        DOUBLE,
    pourcentage   DOUBLE,
    base_calcul   DOUBLE,
    inactif       INTEGER DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_RCA_MEDECIN ON RCT_CLE_ACTE (code_medecin, code_cac);

-- Banks
CREATE TABLE RCT_BANQUE (
    code_banque    INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    raison_sociale VARCHAR(255),
    adresse1       VARCHAR(50),
    adresse2       VARCHAR(50),
    code_postal    VARCHAR(50),
    ville          VARCHAR(50),
    telephone      VARCHAR(50),
    interlocuteur  VARCHAR(50),
    note           VARCHAR(255),
    ordre          INTEGER,
    inactif        SMALLINT DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

-- Tables of the medical-records application that the patient merge moves or deletes
-- by code_patient; only that column matters here.

CREATE TABLE SYN_SYNTHESE (
    code_synthese INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient  INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_SSY_PATIENT ON SYN_SYNTHESE (code_patient);

CREATE TABLE ORD_ORDONNANCE (
    code_ordonnance INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient    INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_OOR_PATIENT ON ORD_ORDONNANCE (code_patient);

CREATE TABLE QUE_INTERVIEW (
    code_interview INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient   INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_QIN_PATIENT ON QUE_INTERVIEW (code_patient);

CREATE TABLE ANT_ALLERGIE (
    code_allergie INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient  INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_AAL_PATIENT ON ANT_ALLERGIE (code_patient);

CREATE TABLE COU_COURRIER_GENERE (
    code_courrier_genere INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient         INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_CCG_PATIENT ON COU_COURRIER_GENERE (code_patient);

CREATE TABLE SIG_COLLATERAUX (
    code_collateraux INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient     INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_SCO_PATIENT ON SIG_COLLATERAUX (code_patient);

CREATE TABLE WRK_FILE_ATTENTE (
    code_file_attente INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient      INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_WFA_PATIENT ON WRK_FILE_ATTENTE (code_patient);

CREATE TABLE GED_DOCUMENT (
    code_document INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient  INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_GDO_PATIENT ON GED_DOCUMENT (code_patient);

CREATE TABLE ARC_ARCHIVE (
    code_archive INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_AAR_PATIENT ON ARC_ARCHIVE (code_patient);

CREATE TABLE FTI_FORMULAIRE (
    code_fti_formulaire INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient        INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_FTI_PATIENT ON FTI_FORMULAIRE (code_patient);

CREATE TABLE SA_GROSSESSE (
    code_grossesse INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient   INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_SGR_PATIENT ON SA_GROSSESSE (code_patient);

CREATE TABLE RCT_RECETTE (
    code_recette INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_RRE_PATIENT ON RCT_RECETTE (code_patient);

CREATE TABLE PMSI_PATIENT (
    code_pmsi_patient INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient      INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_PMP_PATIENT ON PMSI_PATIENT (code_patient);

CREATE TABLE UPS_ARCHIVE (
    code_ups_archive INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient     INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_UAR_PATIENT ON UPS_ARCHIVE (code_patient);

CREATE TABLE ACL_DOSSIER (
    code_acl_dossier INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient     INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_ADO_PATIENT ON ACL_DOSSIER (code_patient);

CREATE TABLE FTI_STATUT_DOSSIER (
    code_statut_dossier INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient        INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_FSD_PATIENT ON FTI_STATUT_DOSSIER (code_patient);

CREATE TABLE QUE_CORBEILLE (
    code_corbeille INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient   INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_QCO_PATIENT ON QUE_CORBEILLE (code_patient);

CREATE TABLE DOS_COMPLEMENT (
    code_complement INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient    INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_DCO_PATIENT ON DOS_COMPLEMENT (code_patient);

CREATE TABLE DOS_LIEN (
    code_lien    INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_DLI_PATIENT ON DOS_LIEN (code_patient);

CREATE TABLE WRK_AGENDA_RDV (
    code_agenda_rdv INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient    INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_WAR_PATIENT ON WRK_AGENDA_RDV (code_patient);

CREATE TABLE DMP_ACCES (
    code_acces   INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_DAC_PATIENT ON DMP_ACCES (code_patient);

CREATE TABLE DMP_INSC (
    code_insc    INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY,
    code_patient INTEGER
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
CREATE INDEX IX_DIN_PATIENT ON DMP_INSC (code_patient);

