#pragma once

#include <QString>
#include <QStringList>

class TCLocaleOption;

// The external modules of the station: the PDF production system, the printer it goes through
// and the interface "REFERENCE", three station options.
class TCModuleExt {
public:
    // The PDF systems, in the order of their stored index.
    static const QStringList SystemesPdf;

    explicit TCModuleExt(TCLocaleOption& options) : m_options(options) {}

    // Index of SystemesPdf; -1 when none is chosen (a stored index outside the list reads so).
    int pdfProducer = -1;
    QString pdfPrinter;
    bool interfaceReference = false;

    bool Charger();
    // Each value is written at once; a registry failure raises.
    bool Sauver(bool avecTransaction);

    // Index of the first entry equal to the name (exact comparison: two printers differing only
    // in case are two printers), -1 when none. The first entry, the empty one, is never matched.
    static int IndexImprimante(const QStringList& entrees, const QString& nom);
    // The printer chosen before and no longer installed: empty when there is none or it is there.
    static QString ImprimanteDisparue(const QStringList& installees, const QString& choisie);

private:
    TCLocaleOption& m_options;
};
