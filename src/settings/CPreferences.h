#pragma once

#include <QString>

class TCConnexion;
class TCGlobaleOption;
class TCOptionItem;
class TCUtilisateur;

// The practice-wide preferences: option rows of OPT_PARAM_MEDECIN with code_medecin -1, read
// through the practice options (a missing row is created with its default when first read).
class TCPreferencesGenerales {
public:
    explicit TCPreferencesGenerales(TCGlobaleOption& options) : m_options(options) {}

    // Tab "Général".
    int incidenceQcm = 0;   // -1: the modality's index (V4), 0: its code
    int modeProfession = 0; // -1: free text, 0: drop-down list
    bool gestionSexe = false;
    bool gestionIsp = false;
    bool gestionEstHospi = false;
    bool autoResponsable = false;
    bool consultMemeUtilisateur = false; // "même date et même utilisateur"
    bool consultMemeDate = true;         // "même date"
    int gedMaxi = 0;
    bool autoCloture = true;
    bool semiPermanentSupprime = false;
    bool versionCcam1 = true; // the hidden choice: "version 1" is always selected
    // Tab "Verrouillage".
    bool verrouModalite = false;
    bool verrouGlossaire = false;
    bool verrouProfession = true;
    bool verrouHprim = false;
    bool parametrageExtrait = false;
    QString commentaireExtraction; // "commentaire ..." when not extracted
    // Tab "Journal".
    bool journalAnomalies = false;
    bool journalComplet = false;

    bool Charger();
    // Writes every row, in the order of the page; false after a reported failure.
    bool Sauver(bool avecTransaction);

    // Removes the "INC_QCM_INDEX" setting of the practice and of every user.
    static void SupprimerIncidenceQcm(TCConnexion& connexion);

private:
    int lire(const QString& mnemonique, int defaut, QString* chaine = nullptr);
    bool ecrire(const QString& mnemonique, int defaut, int valeur, const QString* chaine = nullptr);

    TCGlobaleOption& m_options;
};

// The logged-in user's preferences, with the settings for sending records by e-mail.
class TCPreferencesUtilisateur {
public:
    // cleBrouillage: the scrambler key of the stored mail password.
    TCPreferencesUtilisateur(TCUtilisateur& utilisateur, QString cleBrouillage)
        : m_utilisateur(utilisateur), m_cle(std::move(cleBrouillage)) {}

    // Tab "Général".
    bool itwObligatoireFin = false;
    bool itwAlarmeFermeture = false;
    bool ordTexteSeul = false;
    bool itwAlarmeSauvegarde = false;
    bool pmsiAlarmeFermeture = false;
    int pmsiActivite = 1; // 1 or 4
    bool mesPatients = false;
    bool ftVisuPdf = false;
    bool ftFermerPdf = true;
    bool ftImpressionAutoPdf = false;
    // Tab "Courriers".
    bool courrierAssistantEnvoi = false;
    bool courrierBoutonsParModele = false;
    // Tab "Envoi Dossier".
    int mailMethode = 1; // 0 built-in client, 1 MAPI
    QString mailEmetteur;
    QString mailSmtp;
    QString mailPort = QStringLiteral("25");
    int mailAuthentification = 1;
    int mailTls = 1;
    QString mailIdentifiant;
    QString mailMotDePasse; // in the clear in memory only
    QString mailTitre;
    QString mailCorps;

    bool Charger();
    // Refuses (raises, nothing written) a scrambler key that is not valid; writes every row in
    // the order of the page. The port becomes the one stored (PortEnregistre).
    bool Sauver(bool avecTransaction);

    // The port stored for the text typed: the compacted text as a whole number from 1 to 65535;
    // anything else (empty, letters, out of range) is stored as 25, the standard mail port.
    static int PortEnregistre(const QString& texte);

private:
    TCOptionItem* num(const QString& mnemonique, int defaut);
    TCOptionItem* chaine(const QString& mnemonique);
    bool ecrireNum(const QString& mnemonique, int defaut, int valeur);
    bool ecrireChaine(const QString& mnemonique, const QString& valeur);

    TCUtilisateur& m_utilisateur;
    QString m_cle;
};
