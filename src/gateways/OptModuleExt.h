#pragma once

#include "gateways/CModuleExt.h"
#include "ui/OptPage.h"

class QCheckBox;
class QComboBox;
class QLabel;

// "Modules Externes" of the station pages: the PDF production system, its printer and the
// interface "REFERENCE".
class TfOptModuleExt : public TfOptPage<TCModuleExt> {
    Q_OBJECT
public:
    TfOptModuleExt(TContexte& contexte, QWidget* proprietaire);

    QComboBox* cbProductionPDF;
    QComboBox* cbPdfPrinter;
    QCheckBox* chkReference;
    // Says that the printer chosen before is no longer installed (hidden otherwise).
    QLabel* lImprimanteDisparue;

    static QString TexteImprimanteDisparue(const QString& imprimante);

protected:
    std::unique_ptr<TCModuleExt> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;

private:
    void FormCreate();
    void cbProductionPDFClick();
    void cbPdfPrinterClick();
};
