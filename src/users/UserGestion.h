#pragma once

#include "ui/OptGenericForm.h"
#include "users/CMedecin.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TApiLec;
class TContexte;
class TLectureCPS;
class TccGroupeSelect;

// "Gestion des utilisateurs": the users of a group, their identity, addresses, capability flags,
// gateway logins and password reset; for the system group, the passwords of the two service
// accounts. The page works on its own user list; a user is written when validated, except the
// gateway logins, which are inserted at once (their deletion waits for the validation).
class TfUserGestion : public TfOptGenericForm {
    Q_OBJECT
public:
    // The shared-record configuration dialog: true when "Enregistrer" was pressed, the text then
    // replaced by the new configuration.
    using TAccesDMP = std::function<bool(QWidget* parent, QString& texteConfiguration)>;

    TfUserGestion(TContexte& contexte, QWidget* proprietaire);
    ~TfUserGestion() override;

    void Valider() override;
    void ChargerListeUtilisateurs();
    void ChampsToScreen(TCMedecin& user);
    void ScreenToChamps(TCMedecin& user);
    void VerifierGroupeSysteme();

    // What "  Accès DMP" opens; without one the button does nothing.
    void DefinirAccesDMP(TAccesDMP acces) { m_accesDMP = std::move(acces); }
    // Loads the card reader's library from dossier; the card button is shown when it is loaded.
    bool BrancherLecteur(const QString& dossier);

    // A gateway password as the list shows it: "*" for each character below 3, else the first
    // and last characters with "*" for each one between them.
    static QString MasquerMotDePasse(const QString& motDePasse);

    TCMedecins& Utilisateurs() { return *m_utilisateurs; }
    TCMedecin* UtilisateurEdite() const { return m_edite; }
    const QList<int>& ListeSuppressionPasserelles() const { return m_suppressions; }

    // Left panel.
    TccGroupeSelect* ccGroupeSelect;
    QListWidget* lvUtilisateurs;
    QPushButton* bAjouterUtilisateur;
    QPushButton* bhPrim;
    QTabWidget* pcUtilisateur;
    QWidget* tsIdentite;
    QWidget* tsCoordonnees;
    QWidget* tsAutorisations;
    QWidget* tsAcces;
    QWidget* tsMaintenance;
    // "Identité".
    QLineEdit* zNom;
    QLabel* lCode;
    QLineEdit* zPrenom;
    QLineEdit* zInitiales;
    QLineEdit* zTitre;
    QLineEdit* zTitreSuite;
    QCheckBox* chkMedecin;
    QCheckBox* chkRemplacant;
    QPushButton* tgInactif;
    QComboBox* cbGroupeUtilisateur;
    QLineEdit* zAdeli;
    QLineEdit* zRefInterface;
    QLineEdit* zCpsNumero;
    QLineEdit* zCpsEmpreinte2;
    QToolButton* bLireCPS;
    QWidget* pAttente;
    // "Coordonnées".
    QPlainTextEdit* zAdresse;
    QLineEdit* zCodePostal;
    QLineEdit* zVille;
    std::array<QPushButton*, 4> lTypeTel{};
    std::array<QLineEdit*, 4> zTel{};
    QMenu* mnuTypeTel;
    QLineEdit* zEmail;
    std::array<QLineEdit*, 4> zInfoPers{};
    // "Autorisations".
    QPushButton* bEffacerMotPasse;
    QLabel* lMotPasseEfface;
    QCheckBox* chkPeutFiltre;
    QCheckBox* chkPeutModele;
    QCheckBox* chkPeutHprim;
    QCheckBox* chkPeutFttopdf;
    QComboBox* cbPasserelle;
    QLineEdit* zPasserelleIdentifiant;
    QLineEdit* zPasserelleMotPasse;
    QLineEdit* zPasserelleConfirmation;
    QPushButton* BtPasserelleMedecinAdd;
    QPushButton* BtPasserelleMedecinDel;
    QListWidget* lvPasserelles;
    QPushButton* bAccesDMP;
    // "Accès".
    QPushButton* bChangerMotPasse;
    // "Maintenance".
    QPushButton* bDelPosGlo;
    QPushButton* bDelPosInterview;

protected:
    void FormShow() override;
    void bExAppliquerClick() override;
    void FormClose() override;

private:
    void FormCreate();
    QWidget* construireGauche();
    QWidget* construireIdentite();
    QWidget* construireCoordonnees();
    QWidget* construireAutorisations();
    QWidget* construireAcces();
    QWidget* construireMaintenance();
    void lier();
    void remplirMenuTelephone();
    void remplirGroupes();
    void remplirPasserelles();
    void preparerLecteur();

    void selectionUtilisateur();
    void ViderEditeur();
    void reinitialiserTelephones();
    void choisirTypeTelephone(int lien);
    void poserTypeTelephone(int lien, int code, const QString& libelle);
    void chargerPasserelles(int codeMedecin);
    void ajouterLignePasserelle(int code, const QString& libelle, const QString& identifiant,
                                const QString& motDePasse);
    int codeGroupeSelecteur() const;
    bool groupeSysteme(int codeGroupe) const;
    QString refusValidation() const;
    QString homonyme() const;

    void bAjouterUtilisateurClick();
    void bhPrimClick();
    void bEffacerMotPasseClick();
    void BtPasserelleMedecinAddClick();
    void BtPasserelleMedecinDelClick();
    void bAccesDMPClick();
    void bLireCPSClick();
    void bChangerMotPasseClick();
    bool changerMotPasseCompte(bool doctor, QString& nouveau);
    void bDelPosGloClick();
    void bDelPosInterviewClick();
    void supprimerPositions(const QString& condition);

    TContexte& m_contexte;
    std::unique_ptr<TCMedecins> m_utilisateurs;
    TCMedecin* m_edite = nullptr;
    QList<int> m_suppressions;
    TDroits m_droits;
    bool m_effacerMotPasse = false;
    bool m_remplissage = false;
    TAccesDMP m_accesDMP;
    std::unique_ptr<TApiLec> m_lecteur;
    TLectureCPS* m_lecture = nullptr;
    int m_lienTel = -1;
};
