#pragma once

#include "platform/Aide.h"

#include <QString>

// The help is a folder of HTML pages, one per context number ("<n>.html"), beside the
// executable ("aide"); a context without its own page opens "index.html".
class TAideHtml : public IAide {
public:
    explicit TAideHtml(QString dossier);
    static QString dossierParDefaut();
    // The page that a context number opens.
    QString page(int contexte) const;
    bool ouvrir(int contexte) override;
    void fermerTout() override {}

private:
    QString m_dossier;
};
