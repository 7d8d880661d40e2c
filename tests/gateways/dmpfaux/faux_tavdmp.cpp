// A stand-in for the shared-record client library, loaded by the program's host like the real
// one. What it answers is chosen by the environment of the host (read at each call):
// TAVDMP_FAUX = "NF" (default), "active", "refus", "certificats", "carte", "attente" (the
// certificate check never ends), "plantage" (the process dies), "maj-echec"; TAVDMP_FAUX_DATE =
// the date of the published template; "volumineux": the pre-formatted data hold
// TAVDMP_FAUX_TAILLE bytes. Properties "faux..." let a test read what it was sent.

#include "platform/TavDMPAbi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

// C linkage and default visibility let the host find each entry point by its plain name.
#define EXPORTE extern "C" __attribute__((visibility("default")))

namespace {

// One per handle from TavDMPClient_Creer. It holds the last answer (message, code, transaction,
// donnees) and what the caller sent, which the "faux..." properties read back.
struct Client {
    std::string message, code, transaction, donnees;
    // traces starts as "0|||", the same four-field form that TavDMPClient_Ecrire rebuilds.
    std::string configuration, init, traces = "0|||", identifiant, telechargement;
    std::string traceEnabled = "0", traceFolder, traceRequete, traceReponse;
};

// Read again at each call, so a test can change the scenario between calls without reloading the
// library.
std::string scenario() {
    const char* s = std::getenv("TAVDMP_FAUX");
    return s ? s : "";
}

std::string dateModele() {
    const char* s = std::getenv("TAVDMP_FAUX_DATE");
    // An empty variable counts as unset.
    return s && *s ? s : "20240501";
}

// Sets all four answer fields together, so the data of an earlier answer never carries over.
void repondre(Client* c, const char* transaction, const char* code, const char* message,
              const std::string& donnees = std::string()) {
    c->transaction = transaction;
    c->code = code;
    c->message = message;
    c->donnees = donnees;
}

// Copies at most taille-1 bytes plus a terminator and returns the full length, so a caller can
// spot truncation and retry with a larger buffer. For example, "abcdef" with taille 4 writes
// "abc\0" and returns 6. A taille of zero or less writes nothing.
int copier(const std::string& valeur, char* tampon, int taille) {
    if (taille > 0) {
        const size_t n = std::min(valeur.size(), size_t(taille - 1));
        std::memcpy(tampon, valeur.data(), n);
        tampon[n] = '\0';
    }
    return int(valeur.size());
}

} // namespace

EXPORTE TavDMPClient TavDMPClient_Creer(void) {
    return new Client;
}

EXPORTE void TavDMPClient_Liberer(TavDMPClient client) {
    delete static_cast<Client*>(client);
}

// Only the four trace properties are accepted. Any other returns 0 and leaves traces unchanged;
// each accepted one rebuilds traces from all four values.
EXPORTE int TavDMPClient_Ecrire(TavDMPClient client, const char* propriete, const char* valeur) {
    auto* c = static_cast<Client*>(client);
    const std::string p = propriete;
    if (p == "traceEnabled")
        c->traceEnabled = valeur;
    else if (p == "traceFolder")
        c->traceFolder = valeur;
    else if (p == "traceRequestPrefixFile")
        c->traceRequete = valeur;
    else if (p == "traceResponsePrefixFile")
        c->traceReponse = valeur;
    else
        return 0;
    c->traces =
        c->traceEnabled + "|" + c->traceFolder + "|" + c->traceRequete + "|" + c->traceReponse;
    return 1;
}

EXPORTE int TavDMPClient_Lire(TavDMPClient client, const char* propriete, char* tampon,
                              int taille) {
    auto* c = static_cast<Client*>(client);
    const std::string p = propriete;
    // The large answer is built once, as a static, from TAVDMP_FAUX_TAILLE at the first such read.
    // Later reads keep that size even if the variable changes, and a missing variable gives an
    // empty answer.
    if (p == "dmpResponsePreFormatedData" && scenario() == "volumineux") {
        const char* octets = std::getenv("TAVDMP_FAUX_TAILLE");
        static const std::string grand(size_t(std::strtoull(octets ? octets : "0", nullptr, 10)),
                                       'x');
        return copier(grand, tampon, taille);
    }
    const std::string* v = p == "dmpResponseMessage"           ? &c->message
                           : p == "dmpResponseCode"            ? &c->code
                           : p == "dmpTransaction"             ? &c->transaction
                           : p == "dmpResponsePreFormatedData" ? &c->donnees
                           : p == "fauxConfiguration"          ? &c->configuration
                           : p == "fauxInit"                   ? &c->init
                           : p == "fauxTraces"                 ? &c->traces
                           : p == "fauxIdentifiant"            ? &c->identifiant
                           : p == "fauxTelechargement"         ? &c->telechargement
                                                               : nullptr;
    // An unknown property returns -1.
    return v ? copier(*v, tampon, taille) : -1;
}

EXPORTE int TavDMPClient_InitClient(TavDMPClient client, int environnement, int option,
                                    const char* sha1, const char* configuration,
                                    const char* siteGuid) {
    auto* c = static_cast<Client*>(client);
    c->configuration = configuration;
    // The arguments are joined with '|' so a test can read them back through fauxInit.
    c->init =
        std::to_string(environnement) + "|" + std::to_string(option) + "|" + sha1 + "|" + siteGuid;
    return 1;
}

EXPORTE int TavDMPClient_certificatsCheck(TavDMPClient client) {
    auto* c = static_cast<Client*>(client);
    const std::string s = scenario();
    // attente sleeps ten minutes, far beyond the delays the tests set. plantage ends the process
    // at once with status 134, without running destructors or flushing streams.
    if (s == "attente")
        std::this_thread::sleep_for(std::chrono::minutes(10));
    if (s == "plantage")
        std::_Exit(134);
    // Only the message is set, and the check fails with 0.
    if (s == "certificats") {
        repondre(c, "", "", "Certificat de la carte CPS expiré");
        return 0;
    }
    return 1;
}

EXPORTE int TavDMPClient_certificatSelect(TavDMPClient) {
    return scenario() == "carte" ? 0 : 1;
}

EXPORTE int TavDMPClient_dmpExists(TavDMPClient client, const char* identifiant, int) {
    auto* c = static_cast<Client*>(client);
    // The identifier is kept for fauxIdentifiant. Any scenario other than active or refus answers
    // NF and returns 0.
    c->identifiant = identifiant;
    const std::string s = scenario();
    if (s == "active") {
        repondre(c, "TD0.2", "active", "Le dossier existe");
        return 1;
    }
    if (s == "refus") {
        repondre(c, "TD0.2", "DMPAccessDenied", "Accès refusé par l'hébergeur");
        return 0;
    }
    repondre(c, "TD0.2", "NF", "Aucun dossier pour cet identifiant");
    return 0;
}

EXPORTE int TavDMPClient_asipPDF_CheckForUpdate(TavDMPClient client, int) {
    auto* c = static_cast<Client*>(client);
    if (scenario() == "maj-echec") {
        repondre(c, "TD1_5_PDF_CheckForUpdate", "Erreur", "Service indisponible");
        return 0;
    }
    const std::string date = dateModele();
    // On success, the pre-formatted data hold an ini section whose date_maj and url are both built
    // from dateModele().
    repondre(c, "TD1_5_PDF_CheckForUpdate", "Success", "",
             "[TD1_5]\r\ndate_maj=" + date + "\r\nurl=https://dmp.exemple/asipPDF-" + date +
                 ".pdf\r\n");
    return 1;
}

EXPORTE int TavDMPClient_asipPDF_Download(TavDMPClient client, const char* adresse,
                                          const char* fichier, int) {
    auto* c = static_cast<Client*>(client);
    c->telechargement = std::string(adresse) + "|" + fichier;
    std::ofstream f(fichier, std::ios::binary | std::ios::trunc);
    // The file written names the download address, which the template test checks.
    f << "%PDF-1.4\n% modele factice " << adresse << "\n%%EOF\n";
    f.close();
    // A write failure is detected from the stream's state after close.
    if (!f) {
        repondre(c, "TD1_5_PDF_Download", "Erreur", "Écriture impossible");
        return 0;
    }
    repondre(c, "TD1_5_PDF_Download", "Success", "");
    return 1;
}
