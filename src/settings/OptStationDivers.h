#pragma once

#include "settings/CStationDivers.h"
#include "ui/OptPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Autres" of the station pages: two station options and the daily task that prints the PDF of
// technical forms.
class TfOptStationDivers : public TfOptPage<TCOptionsStation> {
    Q_OBJECT
public:
    TfOptStationDivers(TContexte& contexte, QWidget* proprietaire);

    QTabWidget* pcStation;
    QLineEdit* TxtJours;
    QLineEdit* TxtHeures;
    QLineEdit* TxtMinutes;
    QLineEdit* TxtLogin;
    QLineEdit* TxtPwd;
    QPushButton* BtFTToPDFTaskAdd;
    QPushButton* BtFTToPDFTaskDelete;
    QCheckBox* chkAutoDisconnect;
    QCheckBox* chkMRURegistreactif;

protected:
    std::unique_ptr<TCOptionsStation> CreerDonnees() override;
    void FormShow() override;

private:
    QWidget* ongletTaches();
    QWidget* ongletGeneral();
    void BtFTToPDFTaskAddClick();
    void BtFTToPDFTaskDeleteClick();
};
