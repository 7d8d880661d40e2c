#pragma once

#include "ui/OptGenericForm.h"

#include <functional>

class QCheckBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TContexte;
class TParametresCabinet;

// "Maintenance": reserved to the support service. The tab "Général" asks the unlock code; the
// tab "Maintenance Firebird", shown once unlocked, repairs the key generators. The supervisor
// (who opened the page) may also remove the history of changes older than some years, and
// export the practice's settings to a file, compare them with one, or import one (its preview
// first). Nothing to apply.
class TfOptMaintenance : public TfOptGenericForm {
    Q_OBJECT
public:
    TfOptMaintenance(TContexte& contexte, QWidget* proprietaire);

    void Valider() override {}

    QTabWidget* pcMaintenance;
    QWidget* tsGeneral;
    QWidget* tsFirebird;
    QLineEdit* eCode;
    QPushButton* bNext01;
    QPushButton* bCorrectGenerator;
    QProgressBar* pbGenerateurs;
    QGroupBox* gbHistorique;
    QSpinBox* seAnsHistorique;
    QPushButton* bPurgerHistorique;
    QGroupBox* gbParametres;
    QPushButton* bExporterParametres;
    QCheckBox* cbAvecUtilisateurs;
    QPushButton* bComparerParametres;
    QPushButton* bImporterParametres;

    // The file the settings export writes; empty when the user cancels. A save dialog by
    // default.
    std::function<QString()> choisirFichierExport;
    // The settings file to compare with or to import, under that caption; empty when the user
    // cancels. An open dialog by default.
    std::function<QString(const QString& titre)> choisirFichierParametres;
    // Runs a dialog of the settings box (the comparison, the import's preview and result) and
    // returns its result: exec() by default.
    std::function<int(QDialog& dialogue)> executerDialogue;

    // The maintenance tab is shown.
    bool Debloquee() const;

    void bNext01Click();
    void bCorrectGeneratorClick();
    // Asks how many rows go, then removes the history older than the years chosen.
    void bPurgerHistoriqueClick();
    // The practice's settings (with the users when the box is ticked) written to a file.
    void bExporterParametresClick();
    // The differences between the practice and a settings file.
    void bComparerParametresClick();
    // A settings file's preview, then, on "Importer", the import and what it did.
    void bImporterParametresClick();

protected:
    void FormShow() override;

private:
    QGroupBox* construireParametres(QWidget* parent);
    // The supervisor's password, unless it was given in this run (the navigation asks it before
    // the page opens).
    bool superviseurAccorde();
    // Where the file dialogs open: the folder of the last settings file of this run, else the
    // user's home.
    QString dossierParametres() const;
    void retenirDossier(const QString& chemin);
    QString choisirExportParDialogue();
    QString choisirParametresParDialogue(const QString& titre);
    void importer(const QString& chemin, const TParametresCabinet& fichier, bool supprimerAbsents);

    TContexte& m_contexte;
};
