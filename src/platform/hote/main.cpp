// The host of the shared-record client library. The administration program never loads that
// library itself: it starts this small program, which loads it and relays the calls, so that a
// client that hangs or crashes can be stopped without taking the program with it.
//
// Protocol on standard input and output, one line each way per call: the name of the call, then
// its arguments in Base64 (UTF-8), separated by single blanks. Answers: "ok <Base64 result>" or
// "erreur <Base64 French message>". At start-up the host answers "pret" once the library is
// loaded, or "erreur ..." and ends.

#include "platform/TavDMPAbi.h"

#include <QByteArray>
#include <QDir>
#include <QLibrary>
#include <QList>
#include <QString>

#include <iostream>
#include <string>

namespace {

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

void repondre(const char* genre, const QByteArray& valeur) {
    std::cout << genre << ' ' << valeur.toBase64().constData() << '\n' << std::flush;
}

void erreur(const QString& message) {
    repondre("erreur", message.toUtf8());
}

void booleen(int r) {
    repondre("ok", r ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

template <class T> bool resoudre(QLibrary& bib, const char* nom, T& point) {
    point = reinterpret_cast<T>(bib.resolve(nom));
    if (!point)
        erreur(QStringLiteral("Point d'entrée absent de la librairie du client DMP : ") +
               QString::fromLatin1(nom));
    return point != nullptr;
}

bool charger(QLibrary& bib, Points& p) {
    if (!bib.load()) {
        erreur(QStringLiteral("Impossible de charger la librairie du client DMP ") +
               bib.fileName() + QStringLiteral(" : ") + bib.errorString());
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        erreur(QStringLiteral("Usage : tavdmp-hote <librairie du client DMP>"));
        return 2;
    }
    // A bare name would be searched along the system's library path, a relative one in the
    // current folder.
    const QString chemin = QString::fromLocal8Bit(argv[1]);
    if (!QDir::isAbsolutePath(chemin)) {
        erreur(
            QStringLiteral("La librairie du client DMP doit être donnée par un chemin absolu : ") +
            chemin);
        return 2;
    }
    QLibrary bib(chemin);
    Points p;
    if (!charger(bib, p))
        return 2;
    TavDMPClient client = p.creer();
    if (!client) {
        erreur(QStringLiteral("La librairie du client DMP n'a pas pu créer son client."));
        return 2;
    }
    std::cout << "pret\n" << std::flush;
    std::string ligne;
    while (std::getline(std::cin, ligne)) {
        const QList<QByteArray> champs = QByteArray::fromStdString(ligne).split(' ');
        QList<QByteArray> arguments;
        for (qsizetype i = 1; i < champs.size(); ++i)
            arguments.append(QByteArray::fromBase64(champs.at(i)));
        if (!traiter(p, client, champs.value(0), arguments))
            erreur(QStringLiteral("Demande incomprise par l'hôte du client DMP."));
    }
    p.liberer(client);
    return 0;
}
