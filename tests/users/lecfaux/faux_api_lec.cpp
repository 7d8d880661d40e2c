// A stand-in for the card-reader vendor library: the reader's tests load it from a folder like
// the real one. The FAUX_* entry points let a test choose what the "card" answers.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#define EXPORTE extern "C" __attribute__((visibility("default")))

namespace {
std::mutex verrou;
std::condition_variable reveil;
int statutOuverture = 0;
int statutIntroduction = 0;
int statutControle = 0;
int detailRendu = 0;
bool bloquer = false;
bool libere = false;
int ouvertures = 0;
int controles = 0;
std::string dernierPin;
std::string dernierDossier;
std::string dernierProduit;
std::string essais = "3";

// Fills a fixed-size text buffer of the vendor kind: padded with spaces, no terminating zero
// when the text takes the whole buffer.
void Remplir(char* tampon, const char* texte, size_t taille) {
    const size_t n = std::min(std::strlen(texte), taille);
    std::memcpy(tampon, texte, n);
    std::memset(tampon + n, ' ', taille - n);
}
} // namespace

EXPORTE void FAUX_Regler(int ouverture, int introduction, int controle, int detail,
                         const char* nbEssais, int bloque) {
    std::lock_guard<std::mutex> g(verrou);
    statutOuverture = ouverture;
    statutIntroduction = introduction;
    statutControle = controle;
    detailRendu = detail;
    essais = nbEssais;
    bloquer = bloque != 0;
    libere = false;
    ouvertures = 0;
    controles = 0;
    dernierPin.clear();
}

EXPORTE void FAUX_Liberer() {
    std::lock_guard<std::mutex> g(verrou);
    libere = true;
    reveil.notify_all();
}

EXPORTE int FAUX_Controles() {
    return controles;
}
EXPORTE int FAUX_Ouvertures() {
    return ouvertures;
}
EXPORTE void FAUX_DernierPin(char* sortie, int taille) {
    std::snprintf(sortie, size_t(taille), "%s", dernierPin.c_str());
}
EXPORTE void FAUX_DernierAppel(char* dossier, char* produit, int taille) {
    std::snprintf(dossier, size_t(taille), "%s", dernierDossier.c_str());
    std::snprintf(produit, size_t(taille), "%s", dernierProduit.c_str());
}

EXPORTE unsigned short Lec_OuvertureSessionCPS(const char* dossier, const char* produit,
                                               unsigned short* session, unsigned short* detail) {
    ++ouvertures;
    dernierDossier = dossier;
    dernierProduit = produit;
    *detail = 0;
    *session = statutOuverture == 0 ? 7 : 0;
    return static_cast<unsigned short>(statutOuverture);
}

EXPORTE unsigned short Lec_IntroductionMstCPS(unsigned short session, unsigned short, char* code2,
                                              char* porteur26, void* zone4,
                                              unsigned short* detail) {
    {
        std::unique_lock<std::mutex> g(verrou);
        if (bloquer)
            reveil.wait_for(g, std::chrono::seconds(30), [] { return libere; });
    }
    std::memset(zone4, 0x5A, 4);
    *detail = static_cast<unsigned short>(detailRendu);
    (void)session;
    if (statutIntroduction != 0)
        return static_cast<unsigned short>(statutIntroduction);
    Remplir(code2, "10", 2);
    Remplir(porteur26, "DR MARTIN-\xC9LODIE", 26);
    return 0;
}

EXPORTE unsigned short Lec_Dictionnaire(const char*, unsigned short table, const char* code2,
                                        const char* cle, char* libelle128, unsigned short* longueur,
                                        unsigned short* detail) {
    *detail = 0;
    if (table == 7 && std::strcmp(code2, "10") == 0 && std::strcmp(cle, "00000000") == 0 &&
        *longueur == 128)
        std::snprintf(libelle128, 128,
                      "M\xE9"
                      "decin  ");
    else
        std::snprintf(libelle128, 128, "?");
    return 0;
}

#ifndef FAUX_SANS_CONTROLE
EXPORTE unsigned short Lec_ControleCPS(unsigned short, const char* pin, char* numero8,
                                       char* controle10, char* texte2a, char* essais2,
                                       char* texte2b, unsigned short* detail) {
    ++controles;
    dernierPin = pin;
    *detail = static_cast<unsigned short>(detailRendu);
    Remplir(texte2a, "00", 2);
    Remplir(texte2b, "00", 2);
    Remplir(essais2, essais.c_str(), 2);
    int statut = statutControle;
    // A card whose PIN control is off accepts the PIN typed afterwards.
    if (statut == 41 && !dernierPin.empty())
        statut = 0;
    if (statut != 0)
        return static_cast<unsigned short>(statut);
    Remplir(numero8, "12345678", 8);
    Remplir(controle10, "0123456789", 10);
    return 0;
}
#endif

#define RIEN(nom)                                                                                  \
    EXPORTE unsigned short nom() {                                                                 \
        return 0;                                                                                  \
    }
RIEN(Lec_RetraitMhtCPS)
RIEN(Lec_FermetureSessionCPS)
RIEN(Lec_OuvertureSessionVitale)
RIEN(Lec_IntroductionMstVitale)
RIEN(Lec_LectureVitale)
RIEN(Lec_RetraitMhtVitale)
RIEN(Lec_FermetureSessionVitale)
