#include "gateways/CModuleExt.h"

#include "core/Erreur.h"
#include "settings/COptionEx.h"

const QStringList TCModuleExt::SystemesPdf = {
    QStringLiteral("aucun système installé"), QStringLiteral("Acrobat Distiller (tm)"),
    QStringLiteral("PDF Creator (tm)"), QStringLiteral("Bullzip / BioPDF (tm)")};

bool TCModuleExt::Charger() {
    const int index = m_options.PdfProducer();
    pdfProducer = index >= 0 && index < SystemesPdf.size() ? index : -1;
    pdfPrinter = m_options.PdfPrinter();
    try {
        interfaceReference = m_options.InterfaceReference();
    } catch (const EErreur&) {
        // A station whose options key is not made yet (the first write makes it): nothing is
        // stored, so the box stays unticked. PdfProducer has already reported an unreadable key.
        interfaceReference = false;
    }
    return true;
}

bool TCModuleExt::Sauver(bool) {
    m_options.SetPdfProducer(pdfProducer);
    m_options.SetPdfPrinter(pdfPrinter);
    m_options.SetInterfaceReference(interfaceReference);
    return true;
}

int TCModuleExt::IndexImprimante(const QStringList& entrees, const QString& nom) {
    for (int i = 1; i < entrees.size(); ++i)
        if (entrees.at(i) == nom)
            return i;
    return -1;
}

QString TCModuleExt::ImprimanteDisparue(const QStringList& installees, const QString& choisie) {
    if (choisie.isEmpty() || installees.contains(choisie, Qt::CaseSensitive))
        return QString();
    return choisie;
}
