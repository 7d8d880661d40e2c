// The host of the vendor libraries: the shared-record client (tavdmp-hote <library>) and the
// card reader (tavdmp-hote --lecteur <library>). The administration program never loads those
// libraries itself: it starts this small program, which loads one and relays the calls, so that
// a library that hangs or crashes can be stopped without taking the program with it. The
// protocol is described with the program's side, platform/RelaisHote.h.

#include "platform/BibliothequeLec.h"
#include "platform/ErreursSysteme.h"
#include "platform/TavDMPAbi.h"

#include <QByteArray>
#include <QDir>
#include <QLibrary>
#include <QList>
#include <QString>

#include <cstring>
#include <functional>
#include <iostream>
#include <string>

namespace {

// The entry points, typed from the declarations of TavDMPAbi.h and filled by name once the library
// is loaded.
struct Points {
    decltype(&TavDMPClient_Creer) creer = nullptr;
    decltype(&TavDMPClient_Liberer) liberer = nullptr;
    decltype(&TavDMPClient_Ecrire) ecrire = nullptr;
    decltype(&TavDMPClient_Lire) lire = nullptr;
    decltype(&TavDMPClient_InitClient) initClient = nullptr;
    decltype(&TavDMPClient_certificatsCheck) certificatsCheck = nullptr;
    decltype(&TavDMPClient_certificatSelect) certificatSelect = nullptr;
    decltype(&TavDMPClient_dmpExists) dmpExists = nullptr;
    decltype(&TavDMPClient_asipPDF_CheckForUpdate) checkForUpdate = nullptr;
    decltype(&TavDMPClient_asipPDF_Download) download = nullptr;
};

// One answer line: the kind, then each value in base64 after a blank, so blanks and newlines
// inside values cannot break the line. repondre("ok", "1") writes "ok MQ==". The flush lets the
// parent see the answer at once.
void repondre(const char* genre, const QList<QByteArray>& valeurs) {
    std::cout << genre;
    for (const QByteArray& v : valeurs)
        std::cout << ' ' << v.toBase64().constData();
    std::cout << '\n' << std::flush;
}

void repondre(const char* genre, const QByteArray& valeur) {
    repondre(genre, QList<QByteArray>{valeur});
}

void erreur(const QString& message) {
    repondre("erreur", message.toUtf8());
}

void booleen(int r) {
    repondre("ok", r ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

template <class T> bool resoudre(QLibrary& bib, const char* nom, T& point) {
    // Stops at the first missing symbol, since charger's chain of && ends there, so one error line
    // at most is written.
    point = reinterpret_cast<T>(bib.resolve(nom));
    if (!point)
        erreur(QStringLiteral("Point d'entrée absent de la librairie du client DMP : ") +
               QString::fromLatin1(nom));
    return point != nullptr;
}

bool charger(QLibrary& bib, Points& p) {
    if (!bib.load()) {
        erreur(QStringLiteral("Impossible de charger la librairie du client DMP ") +
               bib.fileName() + QStringLiteral(" : ") + TexteErreurBibliotheque(bib));
        return false;
    }
    return resoudre(bib, "TavDMPClient_Creer", p.creer) &&
           resoudre(bib, "TavDMPClient_Liberer", p.liberer) &&
           resoudre(bib, "TavDMPClient_Ecrire", p.ecrire) &&
           resoudre(bib, "TavDMPClient_Lire", p.lire) &&
           resoudre(bib, "TavDMPClient_InitClient", p.initClient) &&
           resoudre(bib, "TavDMPClient_certificatsCheck", p.certificatsCheck) &&
           resoudre(bib, "TavDMPClient_certificatSelect", p.certificatSelect) &&
           resoudre(bib, "TavDMPClient_dmpExists", p.dmpExists) &&
           resoudre(bib, "TavDMPClient_asipPDF_CheckForUpdate", p.checkForUpdate) &&
           resoudre(bib, "TavDMPClient_asipPDF_Download", p.download);
}

QByteArray lire(const Points& p, TavDMPClient c, const QByteArray& propriete, bool& connue) {
    // The function returns the whole length, so n >= 256 means the value was cut: the buffer grows
    // to n + 1 and the call is repeated. A 300-byte value gives n = 300, then a 301-byte buffer.
    // qMin keeps the copy within the buffer even if the value grew between the calls; a negative n
    // marks an unknown property.
    QByteArray tampon(256, '\0');
    int n = p.lire(c, propriete.constData(), tampon.data(), int(tampon.size()));
    if (n >= int(tampon.size())) {
        tampon.resize(qsizetype(n) + 1);
        n = p.lire(c, propriete.constData(), tampon.data(), int(tampon.size()));
    }
    connue = n >= 0;
    return connue ? QByteArray(tampon.constData(), qMin<qsizetype>(n, tampon.size() - 1))
                  : QByteArray();
}

// One call; false when the request is not understood.
bool traiter(const Points& p, TavDMPClient c, const QByteArray& nom, const QList<QByteArray>& a) {
    // Dispatches on the name and the exact argument count. Numbers go through toInt, which gives 0
    // for text that is not a number. An unknown name or count gives false, so servir answers with
    // an error.
    const auto n = a.size();
    if (nom == "ecrire" && n == 2) {
        booleen(p.ecrire(c, a[0].constData(), a[1].constData()));
    } else if (nom == "lire" && n == 1) {
        bool connue = false;
        const QByteArray v = lire(p, c, a[0], connue);
        if (connue)
            repondre("ok", v);
        else
            erreur(QStringLiteral("Propriété inconnue du client DMP : ") + QString::fromUtf8(a[0]));
    } else if (nom == "InitClient" && n == 5) {
        booleen(p.initClient(c, a[0].toInt(), a[1].toInt(), a[2].constData(), a[3].constData(),
                             a[4].constData()));
    } else if (nom == "certificatsCheck" && n == 0) {
        booleen(p.certificatsCheck(c));
    } else if (nom == "certificatSelect" && n == 0) {
        booleen(p.certificatSelect(c));
    } else if (nom == "dmpExists" && n == 2) {
        booleen(p.dmpExists(c, a[0].constData(), a[1].toInt()));
    } else if (nom == "asipPDF_CheckForUpdate" && n == 1) {
        booleen(p.checkForUpdate(c, a[0].toInt()));
    } else if (nom == "asipPDF_Download" && n == 3) {
        booleen(p.download(c, a[0].constData(), a[1].constData(), a[2].toInt()));
    } else {
        return false;
    }
    return true;
}

// Serves the calls of standard input until it closes; `traiter` answers one call, false when
// it does not know it.
void servir(const std::function<bool(const QByteArray&, const QList<QByteArray>&)>& traiter,
            const QString& incomprise) {
    // Announces readiness before the first request.
    std::cout << "pret\n" << std::flush;
    std::string ligne;
    while (std::getline(std::cin, ligne)) {
        // A request is the name in plain text, then each argument in base64 after a single blank.
        // An empty line has an empty name and is answered as not understood.
        const QList<QByteArray> champs = QByteArray::fromStdString(ligne).split(' ');
        // The line may carry a secret (the card PIN, the proxy password).
        std::fill(ligne.begin(), ligne.end(), '\0');
        QList<QByteArray> arguments;
        for (qsizetype i = 1; i < champs.size(); ++i)
            arguments.append(QByteArray::fromBase64(champs.at(i)));
        // Every request gets exactly one answer line, the error included.
        if (!traiter(champs.value(0), arguments))
            erreur(incomprise);
        // The decoded arguments are cleared once the answer is written.
        for (QByteArray& a : arguments)
            a.fill('\0');
    }
}

int servirClientDMP(const QString& chemin) {
    QLibrary bib(chemin);
    Points p;
    // Exit code 2 follows load failures, after an error line.
    if (!charger(bib, p))
        return 2;
    TavDMPClient client = p.creer();
    if (!client) {
        erreur(QStringLiteral("La librairie du client DMP n'a pas pu créer son client."));
        return 2;
    }
    servir([&](const QByteArray& nom,
               const QList<QByteArray>& a) { return traiter(p, client, nom, a); },
           QStringLiteral("Demande incomprise par l'hôte du client DMP."));
    // One client serves every request and is released only once standard input closes.
    p.liberer(client);
    return 0;
}

// --- The card reader ---------------------------------------------------------------------------

// A fixed-size text buffer that the library may fill without a terminating zero.
QByteArray tampon(const char* t, size_t taille) {
    // qstrnlen stops at the first zero or at taille, so a full buffer without a zero gives taille
    // bytes.
    return QByteArray(t, qsizetype(qstrnlen(t, taille)));
}

QByteArray nombre(int n) {
    return QByteArray::number(n);
}

// Keeps one session across requests; ouverte is set once a session is open and is never cleared
// here.
struct Lecteur {
    TBibliothequeLec bib;
    unsigned short session = 0;
    bool ouverte = false;

    // Answers: status, detail, session.
    QList<QByteArray> ouvrir(const QByteArray& dossier, const QByteArray& produit) {
        unsigned short s = 0, detail = 0;
        const int statut =
            bib.ouvertureSessionCPS(dossier.constData(), produit.constData(), &s, &detail);
        // Statuses 0 and 21 are both taken as an open session; the kept number changes only when
        // status is 0 or the library gives a nonzero one.
        if (statut == 0 || statut == 21) {
            // An already open session keeps its number when the library does not give it again.
            if (s != 0 || statut == 0)
                session = s;
            ouverte = true;
        }
        return {nombre(statut), nombre(detail), nombre(session)};
    }

    // Answers: status, detail, holder, card kind, card number, control value, tries left.
    QList<QByteArray> lire(const QByteArray& dossier, const QByteArray& produit,
                           const QByteArray& pin) {
        // Opens with the same folder and product when no session is open. On failure the answer
        // keeps its seven fields: the opening's status and detail, then five empty ones.
        if (!ouverte) {
            const QList<QByteArray> r = ouvrir(dossier, produit);
            if (!ouverte)
                return {r.at(0), r.at(1), {}, {}, {}, {}, {}};
        }
        // Each buffer is one byte longer than its field and starts zeroed, so a terminating zero
        // is always there.
        char code[2 + 1] = {};
        char porteur[26 + 1] = {};
        quint32 zone = 0;
        unsigned short detail = 0;
        const int statut = bib.introductionMstCPS(session, 0, code, porteur, &zone, &detail);
        if (statut != 0)
            return {nombre(statut), nombre(detail), {}, {}, {}, {}, {}};
        // The card kind code is the key of the dictionary lookup. libelle starts zeroed, so a
        // lookup that writes nothing gives an empty kind.
        const QByteArray cle = tampon(code, 2);
        char libelle[128 + 1] = {};
        unsigned short longueur = 128, detailDico = 0;
        bib.dictionnaire(dossier.constData(), 7, cle.constData(), "00000000", libelle, &longueur,
                         &detailDico);
        // controler fills status, detail, card number, control value and tries left; the holder
        // and the kind go into slots 2 and 3.
        QList<QByteArray> r = controler(pin);
        r[2] = tampon(porteur, 26);
        r[3] = tampon(libelle, 128);
        return r;
    }

    QList<QByteArray> controler(const QByteArray& pin) {
        char numero[8 + 1] = {};
        char controle[10 + 1] = {};
        char texteA[2 + 1] = {};
        char essais[2 + 1] = {};
        char texteB[2 + 1] = {};
        unsigned short detail = 0;
        const int statut = bib.controleCPS(session, pin.constData(), numero, controle, texteA,
                                           essais, texteB, &detail);
        // The tries left are sent even when the check fails.
        if (statut != 0)
            return {nombre(statut), nombre(detail), {}, {}, {}, {}, tampon(essais, 2)};
        return {nombre(statut),       nombre(detail),   {}, {}, tampon(numero, 8),
                tampon(controle, 10), tampon(essais, 2)};
    }
};

int servirLecteur(const QString& chemin) {
    Lecteur l;
    QString message;
    // Loading and the error text are left to TBibliothequeLec::Charger; a failure writes that text
    // and exits with 2.
    if (!l.bib.Charger(chemin, message)) {
        erreur(message);
        return 2;
    }
    servir(
        [&](const QByteArray& nom, const QList<QByteArray>& a) {
            const auto n = a.size();
            // Requests are "ouvrir" with two arguments, "readCPS" with three and "pinCPS" with
            // one; any other name or count is not understood.
            if (nom == "ouvrir" && n == 2)
                repondre("ok", l.ouvrir(a[0], a[1]));
            else if (nom == "readCPS" && n == 3)
                repondre("ok", l.lire(a[0], a[1], a[2]));
            else if (nom == "pinCPS" && n == 1)
                repondre("ok", l.controler(a[0]));
            else
                return false;
            return true;
        },
        QStringLiteral("Demande incomprise par l'hôte du lecteur de cartes."));
    return 0;
}

// A bare name would be searched along the system's library path, a relative one in the
// current folder.
bool cheminAbsolu(const QString& chemin, const QString& librairie) {
    // Relative and bare names are refused, with an error line.
    if (QDir::isAbsolutePath(chemin))
        return true;
    erreur(QStringLiteral("La librairie ") + librairie +
           QStringLiteral(" doit être donnée par un chemin absolu : ") + chemin);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // "--lecteur" with one library selects the card reader. Alone, "--lecteur" has argc 2 and is
    // taken as the client library's path, then refused as not absolute.
    if (argc == 3 && std::strcmp(argv[1], "--lecteur") == 0) {
        const QString chemin = QString::fromLocal8Bit(argv[2]);
        if (!cheminAbsolu(chemin, QStringLiteral("du lecteur de cartes")))
            return 2;
        return servirLecteur(chemin);
    }
    // Any other argument count writes the usage and exits with 2.
    if (argc != 2) {
        erreur(QStringLiteral("Usage : tavdmp-hote [--lecteur] <librairie>"));
        return 2;
    }
    const QString chemin = QString::fromLocal8Bit(argv[1]);
    if (!cheminAbsolu(chemin, QStringLiteral("du client DMP")))
        return 2;
    return servirClientDMP(chemin);
}
