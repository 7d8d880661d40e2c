#pragma once

// The entry points of the shared-record client library (libTavDMP.so), the Linux form of the
// automation class "TavDMP.TavDMPClient". Texts are UTF-8 and zero-terminated; the functions
// answering a boolean return 1 for true, 0 for false.
extern "C" {
typedef void* TavDMPClient;

TavDMPClient TavDMPClient_Creer(void);
void TavDMPClient_Liberer(TavDMPClient client);

// Properties written: "traceEnabled" ("1" or "0"), "traceFolder", "traceRequestPrefixFile",
// "traceResponsePrefixFile". 0 when the property is unknown.
int TavDMPClient_Ecrire(TavDMPClient client, const char* propriete, const char* valeur);
// Properties read ("dmpResponseMessage", "dmpResponseCode", "dmpTransaction",
// "dmpResponsePreFormatedData"): copies at most taille - 1 bytes and a final zero into tampon,
// and returns the whole length of the value (a larger buffer is needed when it is >= taille);
// -1 when the property is unknown.
int TavDMPClient_Lire(TavDMPClient client, const char* propriete, char* tampon, int taille);

int TavDMPClient_InitClient(TavDMPClient client, int environnement, int option, const char* sha1,
                            const char* configuration, const char* siteGuid);
int TavDMPClient_certificatsCheck(TavDMPClient client);
int TavDMPClient_certificatSelect(TavDMPClient client);
int TavDMPClient_dmpExists(TavDMPClient client, const char* identifiant, int option);
int TavDMPClient_asipPDF_CheckForUpdate(TavDMPClient client, int option);
int TavDMPClient_asipPDF_Download(TavDMPClient client, const char* adresse, const char* fichier,
                                  int option);
}
