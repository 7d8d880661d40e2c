/*
 * Declares the user-preferences page as a TfOptPage over TCPreferencesUtilisateur. CreerDonnees
 * supplies its data object, and Afficher and Enregistre are the overrides that show it and store
 * it. Private builders make the general, letters and sending tabs and the server panel, and lier
 * and majPanneauServeur complete the private interface. The widget pointers are public.
 */
#pragma once

#include "settings/CPreferences.h"
#include "ui/OptPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

// "Préférences Personnelles": the logged-in user's preferences and the settings for sending
// records by e-mail.
class TfOptPreferenceUtilisateur : public TfOptPage<TCPreferencesUtilisateur> {
    Q_OBJECT
public:
    TfOptPreferenceUtilisateur(TContexte& contexte, QWidget* proprietaire);

    QTabWidget* pcPreferences;
    QCheckBox* chkItwObligatoireFin;
    QCheckBox* chkItwAlarmCancel;
    QCheckBox* chkOrdTextOnly;
    QCheckBox* chkItwAlarmSvg;
    QCheckBox* chkPmsiAlarmCancel;
    QComboBox* cbPmsiActivite;
    QCheckBox* ChkMesPatients;
    QCheckBox* ChkFTVisuPDF;
    QCheckBox* ChkFTFermerPDF;
    QCheckBox* ChkFTPrintAutoPDF;
    QCheckBox* chkShowSendTo;
    QCheckBox* chkCourrierComportementBouton;
    QComboBox* cbMailMethode;
    QLineEdit* zMailEmetteur;
    QWidget* pnlServeur;
    QComboBox* cbMailSmtp;
    QLineEdit* zMailPort;
    QComboBox* cbMailAuth;
    QComboBox* cbMailTLS;
    QLineEdit* zMailId;
    QLineEdit* zMailPwd;
    QCheckBox* chkMailEnClair;
    QLineEdit* zTitreCourriel;
    QPlainTextEdit* zCorpsCourriel;
    QLabel* lblVersion;

protected:
    std::unique_ptr<TCPreferencesUtilisateur> CreerDonnees() override;
    void Afficher() override;
    // The port shows the value stored (25 for a text that is no port number).
    void Enregistre() override;

private:
    QWidget* ongletGeneral();
    QWidget* ongletCourriers();
    QWidget* ongletEnvoi();
    // Unlike the three tab builders, it takes the parent that its widgets are made under.
    QWidget* panneauServeur(QWidget* parent);
    void lier();
    void majPanneauServeur();
};
