/*
 * Loads the vendor library with QLibrary, resolves all eleven named entry points into points, and
 * casts four of them into the typed pointers the reader calls. Decharger nulls every pointer
 * before it unloads, so none is left pointing into unloaded code.
 */
#include "platform/BibliothequeLec.h"

TBibliothequeLec::~TBibliothequeLec() {
    Decharger();
}

bool TBibliothequeLec::Charger(const QString& chemin, QString& erreur) {
    // Any library already loaded is unloaded first, so a failed load leaves none loaded.
    Decharger();
    m_bib.setFileName(chemin);
    if (!m_bib.load()) {
        erreur = QStringLiteral("Erreur lors du chargement en mémoire de la librairie : ") + chemin;
        return false;
    }
    for (int i = 0; i < Lec::NombrePointsEntree; ++i)
        points[i] = m_bib.resolve(Lec::NomsPointsEntree[i]);
    ouvertureSessionCPS = reinterpret_cast<Lec::OuvertureSessionCPS>(points[0]);
    introductionMstCPS = reinterpret_cast<Lec::IntroductionMstCPS>(points[1]);
    controleCPS = reinterpret_cast<Lec::ControleCPS>(points[2]);
    dictionnaire = reinterpret_cast<Lec::Dictionnaire>(points[10]);
    // Positions 0, 1, 2 and 10 are the four typed pointers above; the other seven may be absent.
    for (int i : {0, 1, 2, 10}) {
        if (!points[i]) {
            erreur = QStringLiteral("Point d'entrée absent de la librairie %1 : %2")
                         .arg(chemin, QString::fromLatin1(Lec::NomsPointsEntree[i]));
            Decharger();
            return false;
        }
    }
    return true;
}

void TBibliothequeLec::Decharger() {
    ouvertureSessionCPS = nullptr;
    introductionMstCPS = nullptr;
    dictionnaire = nullptr;
    controleCPS = nullptr;
    for (auto& p : points)
        p = nullptr;
    if (m_bib.isLoaded())
        m_bib.unload();
}
