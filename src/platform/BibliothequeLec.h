#pragma once

#include <QLibrary>
#include <QString>

// The card-reader vendor library, loaded at run time. Every entry point returns a 16-bit status,
// 0 meaning success; texts are fixed-size buffers filled by the library.
namespace Lec {
using OuvertureSessionCPS = unsigned short (*)(const char* dossier, const char* produit,
                                               unsigned short* session, unsigned short* detail);
using IntroductionMstCPS = unsigned short (*)(unsigned short session, unsigned short reserve,
                                              char* code2, char* porteur26, void* zone4,
                                              unsigned short* detail);
using Dictionnaire = unsigned short (*)(const char* dossier, unsigned short table,
                                        const char* code2, const char* cle, char* libelle128,
                                        unsigned short* longueur, unsigned short* detail);
using ControleCPS = unsigned short (*)(unsigned short session, const char* pin, char* numero8,
                                       char* controle10, char* texte2a, char* essais2,
                                       char* texte2b, unsigned short* detail);
using Generique = unsigned short (*)();

// Names the library must export, in their customary order.
inline const char* const NomsPointsEntree[] = {
    "Lec_OuvertureSessionCPS",    "Lec_IntroductionMstCPS",  "Lec_ControleCPS",
    "Lec_RetraitMhtCPS",          "Lec_FermetureSessionCPS", "Lec_OuvertureSessionVitale",
    "Lec_IntroductionMstVitale",  "Lec_LectureVitale",       "Lec_RetraitMhtVitale",
    "Lec_FermetureSessionVitale", "Lec_Dictionnaire"};
constexpr int NombrePointsEntree = 11;
} // namespace Lec

// Loads the library file and resolves its entry points. The four the reader calls are
// required: a library without one of them is refused (calling through a null entry point
// would crash the program).
class TBibliothequeLec {
public:
    TBibliothequeLec() = default;
    ~TBibliothequeLec();
    TBibliothequeLec(const TBibliothequeLec&) = delete;
    TBibliothequeLec& operator=(const TBibliothequeLec&) = delete;

    // False with a French message in `erreur` when the file cannot be loaded or lacks a
    // required entry point (the library is then unloaded).
    bool Charger(const QString& chemin, QString& erreur);
    void Decharger();
    bool EstChargee() const { return m_bib.isLoaded(); }

    Lec::OuvertureSessionCPS ouvertureSessionCPS = nullptr;
    Lec::IntroductionMstCPS introductionMstCPS = nullptr;
    Lec::Dictionnaire dictionnaire = nullptr;
    Lec::ControleCPS controleCPS = nullptr;
    // All eleven, by position in NomsPointsEntree (null when the library lacks one).
    QFunctionPointer points[Lec::NombrePointsEntree] = {};

private:
    QLibrary m_bib;
};
