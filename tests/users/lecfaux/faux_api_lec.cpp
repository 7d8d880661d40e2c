// A stand-in for the card-reader vendor library: the reader's tests load it from a folder like
// the real one. The FAUX_* entry points let a test choose what the "card" answers and read what
// it was sent; the test calls them in its own copy of the library.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#define EXPORTE extern "C" __attribute__((visibility("default")))

namespace {
// The library runs in the program's host, the test's controls in the test: what they share
// lives in the file named by LEC_FAUX_ETAT.
struct Etat {
    int statutOuverture = 0;
    int statutIntroduction = 0;
    int statutControle = 0;
    int detailRendu = 0;
    int bloquer = 0;
    int libere = 0;
    int ouvertures = 0;
    int controles = 0;
    // What goes wrong in Lec_OuvertureSessionCPS: 1 the process crashes, 2 the call never ends.
    int panne = 0;
    char essais[4] = "3";
    char dernierPin[32] = {};
    char dernierDossier[512] = {};
    char dernierProduit[64] = {};
};

const char* fichier() {
    const char* f = std::getenv("LEC_FAUX_ETAT");
    return f && *f ? f : "/dev/null";
}

Etat lire() {
    Etat e;
    if (FILE* f = std::fopen(fichier(), "rb")) {
        Etat lu;
        if (std::fread(&lu, sizeof lu, 1, f) == 1)
            e = lu;
        std::fclose(f);
    }
    return e;
}

void ecrire(const Etat& e) {
    if (FILE* f = std::fopen(fichier(), "wb")) {
        std::fwrite(&e, sizeof e, 1, f);
        std::fclose(f);
    }
}

void copier(char* vers, const char* depuis, size_t taille) {
    std::snprintf(vers, taille, "%s", depuis ? depuis : "");
}

// Fills a fixed-size text buffer of the vendor kind: padded with spaces, no terminating zero
// when the text takes the whole buffer.
void Remplir(char* tampon, const char* texte, size_t taille) {
    const size_t n = std::min(std::strlen(texte), taille);
    std::memcpy(tampon, texte, n);
    std::memset(tampon + n, ' ', taille - n);
}

// Waits for FAUX_Liberer, at most `secondes`.
void attendreLiberation(int secondes) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(secondes);
    while (!lire().libere && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
} // namespace

EXPORTE void FAUX_Regler(int ouverture, int introduction, int controle, int detail,
                         const char* nbEssais, int bloque) {
    Etat e;
    e.statutOuverture = ouverture;
    e.statutIntroduction = introduction;
    e.statutControle = controle;
    e.detailRendu = detail;
    copier(e.essais, nbEssais, sizeof e.essais);
    e.bloquer = bloque;
    ecrire(e);
}

EXPORTE void FAUX_Panne(int panne) {
    Etat e = lire();
    e.panne = panne;
    ecrire(e);
}

EXPORTE void FAUX_Liberer() {
    Etat e = lire();
    e.libere = 1;
    ecrire(e);
}

EXPORTE int FAUX_Controles() {
    return lire().controles;
}
EXPORTE int FAUX_Ouvertures() {
    return lire().ouvertures;
}
EXPORTE void FAUX_DernierPin(char* sortie, int taille) {
    std::snprintf(sortie, size_t(taille), "%s", lire().dernierPin);
}
EXPORTE void FAUX_DernierAppel(char* dossier, char* produit, int taille) {
    const Etat e = lire();
    std::snprintf(dossier, size_t(taille), "%s", e.dernierDossier);
    std::snprintf(produit, size_t(taille), "%s", e.dernierProduit);
}

EXPORTE unsigned short Lec_OuvertureSessionCPS(const char* dossier, const char* produit,
                                               unsigned short* session, unsigned short* detail) {
    Etat e = lire();
    ++e.ouvertures;
    copier(e.dernierDossier, dossier, sizeof e.dernierDossier);
    copier(e.dernierProduit, produit, sizeof e.dernierProduit);
    ecrire(e);
    if (e.panne == 1) {
        // A real crash, without leaving a core file behind.
        const rlimit sansCoeur{0, 0};
        setrlimit(RLIMIT_CORE, &sansCoeur);
        std::raise(SIGSEGV);
    }
    if (e.panne == 2)
        attendreLiberation(600);
    *detail = 0;
    *session = e.statutOuverture == 0 ? 7 : 0;
    return static_cast<unsigned short>(e.statutOuverture);
}

EXPORTE unsigned short Lec_IntroductionMstCPS(unsigned short session, unsigned short, char* code2,
                                              char* porteur26, void* zone4,
                                              unsigned short* detail) {
    if (lire().bloquer)
        attendreLiberation(30);
    const Etat e = lire();
    std::memset(zone4, 0x5A, 4);
    *detail = static_cast<unsigned short>(e.detailRendu);
    (void)session;
    if (e.statutIntroduction != 0)
        return static_cast<unsigned short>(e.statutIntroduction);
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
    Etat e = lire();
    ++e.controles;
    copier(e.dernierPin, pin, sizeof e.dernierPin);
    ecrire(e);
    *detail = static_cast<unsigned short>(e.detailRendu);
    Remplir(texte2a, "00", 2);
    Remplir(texte2b, "00", 2);
    Remplir(essais2, e.essais, 2);
    int statut = e.statutControle;
    // A card whose PIN control is off accepts the PIN typed afterwards.
    if (statut == 41 && e.dernierPin[0] != '\0')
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
