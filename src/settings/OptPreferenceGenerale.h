#pragma once

#include "settings/CPreferences.h"
#include "ui/OptPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// "Préférences Générales": the practice-wide preferences, the reset of the incidence setting
// and the clearing of the work journal with the support service's daily code.
class TfOptPreferenceGenerale : public TfOptPage<TCPreferencesGenerales> {
    Q_OBJECT
public:
    TfOptPreferenceGenerale(TContexte& contexte, QWidget* proprietaire);

    QTabWidget* pcPreferences;
    QComboBox* cbIncidenceQCM;
    QPushButton* bRaz;
    QComboBox* cbModeProfession;
    QCheckBox* chkSexe;
    QCheckBox* chkChampIsp;
    QCheckBox* chkAutoEstHospi;
    QCheckBox* chkAutoResponsable;
    QRadioButton* OptConsultSameDaySameUser;
    QRadioButton* OptConsultSameDay;
    QSpinBox* zGedMax;
    QCheckBox* chkAutoCloture;
    QCheckBox* chkAutoCloseFTSemi;
    QComboBox* cbVersionCcam;
    QCheckBox* chkModalite;
    QCheckBox* chkGlossaire;
    QCheckBox* chkProfession;
    QCheckBox* chkHPrim;
    QCheckBox* chkExtract;
    QPlainTextEdit* memoExtraction;
    QCheckBox* chkJrnInterview;
    QCheckBox* chkJrnInterviewFull;
    QPushButton* bNettoyerJournal;
    QLineEdit* zJrnPassword;

protected:
    std::unique_ptr<TCPreferencesGenerales> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;

private:
    QWidget* ongletGeneral();
    QWidget* ongletVerrouillage();
    QWidget* ongletJournal();
    void lier();
    void bRazClick();
    void bNettoyerJournalClick();
    // The code's check once its length is known; the field is emptied afterwards.
    void verifierCodeJournal(const QString& code);
};
