/*
 * Builds the station options page for the PDF production system, the printer it uses and the
 * "REFERENCE" interface flag. The constructor installs the Qt printer list as the platform default
 * before FormCreate fills the combos from it. Afficher selects the saved system and printer, and
 * shows a warning when the saved printer is no longer installed. Recueillir stores the system's
 * index and the printer's name. Only user choices, not the selections made by Afficher, mark the
 * page modified.
 */
#include "gateways/OptModuleExt.h"

#include "gateways/ImprimantesQt.h"
#include "settings/COptionEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TfOptModuleExt::TfOptModuleExt(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCModuleExt>(contexte, proprietaire) {
    // Must come before FormCreate, which reads the printers through Plateforme::imprimantes().
    TImprimantesQt::Installer();
    auto* page = new QVBoxLayout(Contenu());

    auto* pdf = new QGroupBox(QStringLiteral(" Production de PDF "), Contenu());
    auto* g = new QGridLayout(pdf);
    cbProductionPDF = new QComboBox(pdf);
    cbProductionPDF->setObjectName(QStringLiteral("cbProductionPDF"));
    cbPdfPrinter = new QComboBox(pdf);
    cbPdfPrinter->setObjectName(QStringLiteral("cbPdfPrinter"));
    cbPdfPrinter->setMinimumWidth(260);
    lImprimanteDisparue = new QLabel(pdf);
    lImprimanteDisparue->setObjectName(QStringLiteral("lImprimanteDisparue"));
    lImprimanteDisparue->setWordWrap(true);
    lImprimanteDisparue->setStyleSheet(QStringLiteral("color: #b00000;"));
    lImprimanteDisparue->setVisible(false);
    g->addWidget(new QLabel(QStringLiteral("Système installé : "), pdf), 0, 0);
    g->addWidget(cbProductionPDF, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Imprimante à utiliser : "), pdf), 1, 0);
    g->addWidget(cbPdfPrinter, 1, 1);
    g->addWidget(lImprimanteDisparue, 2, 0, 1, 3);
    g->setColumnStretch(2, 1);
    page->addWidget(pdf);

    auto* autres = new QGroupBox(QStringLiteral(" Autres "), Contenu());
    auto* a = new QVBoxLayout(autres);
    chkReference = new QCheckBox(QStringLiteral("Activer interface REFERENCE "), autres);
    chkReference->setObjectName(QStringLiteral("chkReference"));
    a->addWidget(chkReference);
    page->addWidget(autres);
    page->addStretch(1);

    // The combos are filled once, when the page is built. A printer installed later appears only
    // when the page is built again.
    FormCreate();
    Lier(static_cast<QAbstractButton*>(chkReference), &TCModuleExt::interfaceReference);
    // Only what the user picks marks the page; the entries set when it is shown do not.
    connect(cbProductionPDF, &QComboBox::activated, this, [this] { cbProductionPDFClick(); });
    // Picking any printer also hides the warning about the missing one, since the user has now
    // chosen.
    connect(cbPdfPrinter, &QComboBox::activated, this, [this] { cbPdfPrinterClick(); });
}

QString TfOptModuleExt::TexteImprimanteDisparue(const QString& imprimante) {
    return QStringLiteral("L'imprimante « ") + imprimante +
           QStringLiteral(" » choisie pour la production de PDF n'est plus installée sur cette "
                          "station. Choisissez une autre imprimante : sinon, aucune imprimante "
                          "ne sera enregistrée.");
}

void TfOptModuleExt::FormCreate() {
    cbProductionPDF->addItems(TCModuleExt::SystemesPdf);
    // The blank first entry stands for "no printer": Recueillir turns index 0 into an empty name.
    cbPdfPrinter->addItem(QString());
    cbPdfPrinter->addItems(Plateforme::imprimantes().noms());
}

std::unique_ptr<TCModuleExt> TfOptModuleExt::CreerDonnees() {
    return std::make_unique<TCModuleExt>(Contexte().LocaleOption());
}

void TfOptModuleExt::Afficher() {
    // pdfProducer is used directly as a position in the SystemesPdf order that FormCreate added.
    cbProductionPDF->setCurrentIndex(Donnees().pdfProducer);
    QStringList entrees;
    for (int i = 0; i < cbPdfPrinter->count(); ++i)
        entrees << cbPdfPrinter->itemText(i);
    // Resetting to the blank entry first means a printer that is not found leaves "no printer"
    // selected. Only a found index above 0 replaces it.
    cbPdfPrinter->setCurrentIndex(0);
    const int trouvee = TCModuleExt::IndexImprimante(entrees, Donnees().pdfPrinter);
    if (trouvee > 0)
        cbPdfPrinter->setCurrentIndex(trouvee);
    // mid(1) drops the blank entry, so only installed printer names are compared with the saved
    // one.
    const QString disparue = TCModuleExt::ImprimanteDisparue(entrees.mid(1), Donnees().pdfPrinter);
    lImprimanteDisparue->setText(disparue.isEmpty() ? QString()
                                                    : TexteImprimanteDisparue(disparue));
    lImprimanteDisparue->setVisible(!disparue.isEmpty());
}

void TfOptModuleExt::Recueillir() {
    Donnees().pdfProducer = cbProductionPDF->currentIndex();
    Donnees().pdfPrinter =
        cbPdfPrinter->currentIndex() > 0 ? cbPdfPrinter->currentText() : QString();
}

void TfOptModuleExt::cbProductionPDFClick() {
    SetModifie(true);
}

void TfOptModuleExt::cbPdfPrinterClick() {
    lImprimanteDisparue->setVisible(false);
    SetModifie(true);
}
