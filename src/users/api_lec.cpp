/*
 * Drives a card reader's library from a separate host program that TRelaisHote starts with
 * "--lecteur" and the library's path, so each request is a relayed call rather than a direct one.
 * Initialiser checks the folder and the library, then starts the host. OuvrirSessionCPS waits for
 * its answer on the spot. Lancer only sends a command and sets m_enCours; Terminer, run on the
 * relay's Termine signal, turns the reply fields into a Resultat, replaces m_res with it and
 * reports it. The holder's code waits in m_codePorteur until a command sends it, and is wiped then
 * and on destruction.
 */
#include "users/api_lec.h"

#include "platform/ClientDMP.h"
#include "platform/Cp1252.h"
#include "platform/Exception.h"
#include "platform/OutilsTiers.h"
#include "platform/RelaisHote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <memory>

namespace {
// Host program set through DefinirProgrammeHote and shared by every instance; while it is empty,
// Demarrer uses the host found by OutilsTiers::Chemin.
QString gProgrammeHote;

// Answers of the reader's library are a few dozen bytes.
constexpr qsizetype kTailleMaxReponse = 1024 * 1024;

// Messages the relay shows for its own failures, with %1 and %2 filled in by it; aggregate
// initialisation binds them to TRelaisHote::Textes in field order, so reordering them swaps
// messages.
TRelaisHote::Textes TextesLecteur() {
    return {
        QStringLiteral("Le programme hôte du lecteur de cartes est introuvable : "),
        QStringLiteral("Impossible de lancer le lecteur de cartes (%1) : %2"),
        QStringLiteral("La librairie du lecteur de cartes s'est arrêtée de façon inattendue."),
        QStringLiteral("Le lecteur de cartes ne répond pas (délai de %1 s dépassé) : sa librairie "
                       "a été arrêtée."),
        QStringLiteral("La librairie du lecteur de cartes a donné une réponse incompréhensible."),
        QStringLiteral("La réponse du lecteur de cartes dépasse %1 Mo : elle a été refusée."),
        QStringLiteral("La lecture de la carte a été annulée."),
        QStringLiteral("Lecture de la carte PS en cours..."),
    };
}

// A text the library gave in its code page, padded with blanks.
QString TexteTampon(const QByteArray& octets) {
    // trimmed() drops the padding blanks at both ends after the code-page decoding.
    return Cp1252::decoder(octets).trimmed();
}

// Overwrites the bytes with zeros before clearing, so the holder's code does not stay readable in
// a released buffer; an empty array is only cleared.
void Effacer(QByteArray& octets) {
    if (!octets.isEmpty())
        std::memset(octets.data(), 0, size_t(octets.size()));
    octets.clear();
}

// Status code to message, built once on first use. Code 12 takes a suffix from DetailsCarte and
// code 18 one from DetailsLogiciel, both keyed by the detail code.
const QHash<int, QString>& Statuts() {
    static const QHash<int, QString> table = {
        {1, QStringLiteral("module origine de l'erreur logicielle")},
        {2, QStringLiteral("module origine de l'erreur logicielle")},
        {3, QStringLiteral("module origine de l'erreur logicielle")},
        {10, QStringLiteral("erreur inconnue")},
        {11, QStringLiteral("carte absente")},
        {12, QStringLiteral("erreur rendue par la carte")},
        {13, QStringLiteral("Le lecteur de cartes ne répond pas")},
        {15, QStringLiteral("carte inconnue")},
        {17, QStringLiteral("carte muette")},
        {18, QStringLiteral("carte logiciel")},
        {20, QStringLiteral("carte GALSS")},
        {21, QStringLiteral("session deja ou")},
        {23, QStringLiteral("exclusivite en cours")},
        {25, QStringLiteral("Temporisation écoulée, la carte semble absente du lecteur.")},
        {26, QStringLiteral("session inconnue")},
        {30, QStringLiteral("CPS retirée ou changée")},
        {32, QStringLiteral("Fichier de configuration introuvable")},
        {33, QStringLiteral("Mode de fonctionnement incorrect dans le fichier de configuration")},
        {34, QStringLiteral("Valeur timer incorrecte dans le fichier de configuration")},
        {36, QStringLiteral("CPS ne permettant pas la lecture de carte Vitale")},
        {37, QStringLiteral("Données en carte non exploitables")},
        {38, QStringLiteral("La carte est invalidée")},
        {39, QStringLiteral("La carte est bloquée")},
        {40, QStringLiteral("La carte est saturée")},
        {41, QStringLiteral("Pin code CPS non actif, contrôle impossible")},
        {42, QStringLiteral("Types de Carte CPS et Vitale non concordant")},
        {43, QStringLiteral("Fichier csv introuvable")},
        {44, QStringLiteral("Problème de structure de la table binaire")},
        {45, QStringLiteral("Problème de version de la table")},
        {46, QStringLiteral("Version API GIP trop faible")},
        {47, QStringLiteral("Table binaire introuvable")},
        {48, QStringLiteral("Problème de structure du fichier csv")},
        {50, QStringLiteral("Erreur retournée par les API GIP-CPS")},
        {51, QStringLiteral("Fonction CPS non disponible(API non chargée)")},
        {52, QStringLiteral("Le paramètre passé est null")},
        {53, QStringLiteral("Le paramètre passé a la même adresse qu'un autre paramètre")},
        {54, QStringLiteral("Le paramètre passé a une valeur incorrecte")},
        {55, QStringLiteral("Le paramètre passé n'a pas une taille suffisante")},
        {56, QStringLiteral("Fichier non trouvé")},
        {57, QStringLiteral("Version incorrecte")},
        {58, QStringLiteral("Pb structure fichier")},
        {59, QStringLiteral("Fichier sedica.ini non trouvé")},
        {60, QStringLiteral("Timer de contrôle écoulé (Mode Flip-Flop)")},
        {61, QStringLiteral("Timer d'inactivité écoulé (Mode Flip-Flop)")},
        {102, QStringLiteral("LEs API du gip ne sont pas disponible")},
        {103, QStringLiteral("La version des API GIP n'est pas correcte")},
        {104, QStringLiteral("Seules les données administratives sont retournées")},
        {4105, QStringLiteral("carte ME1 ME2")},
        {4106, QStringLiteral("carte vièrge")},
        {4107, QStringLiteral("carte pleine")},
        {4108, QStringLiteral("carte compac")},
        {4109, QStringLiteral("carte inexistante")},
    };
    return table;
}

// Suffix for status 12; for example status 12 with detail 4107 reads "erreur rendue par la carte :
// La carte n'a plus de place disponible".
const QHash<int, QString>& DetailsCarte() {
    static const QHash<int, QString> table = {
        {4105, QStringLiteral(" : Etat de la carte incorrect pour l'ordre demandé")},
        {4106, QStringLiteral(" : La carte n'a pas été personnalisée")},
        {4107, QStringLiteral(" : La carte n'a plus de place disponible")},
        {4108, QStringLiteral(" : Erreur de \"décompactage\" des données en carte")},
        {4109, QStringLiteral(" : La carte n'est pas reconnue")},
    };
    return table;
}

// Suffix for status 18, naming the module from the detail code.
const QHash<int, QString>& DetailsLogiciel() {
    static const QHash<int, QString> table = {
        {1, QStringLiteral(" : API de Lecture")},
        {2, QStringLiteral(" : GALSS")},
        {3, QStringLiteral(" : API CPS")},
    };
    return table;
}
} // namespace

void TApiLec::DefinirProgrammeHote(const QString& programme) {
    gProgrammeHote = programme;
}

// The relay rejects answers above kTailleMaxReponse; its Termine signal feeds Terminer, which ends
// each command sent by Lancer.
TApiLec::TApiLec(QObject* parent)
    : QObject(parent), m_relais(std::make_unique<TRelaisHote>(TextesLecteur(), kTailleMaxReponse)) {
    connect(m_relais.get(), &TRelaisHote::Termine, this, &TApiLec::Terminer);
}

// A code that was set but never sent is still wiped here.
TApiLec::~TApiLec() {
    Effacer(m_codePorteur);
}

// The folder is normalised to forward slashes with a trailing slash so NomLibrairie can be
// appended: "C:\Lec" becomes "C:/Lec/". Each failure leaves its reason in m_res.erreur and returns
// false. m_chemin is kept only when the host actually started.
bool TApiLec::Initialiser(const QString& produit, const QString& dossier) {
    m_dossier = QDir::fromNativeSeparators(dossier);
    if (!m_dossier.endsWith(QLatin1Char('/')))
        m_dossier += QLatin1Char('/');
    m_produit = produit;
    m_res.erreur.clear();
    // A relative folder would be the current one, where anyone may have put a library.
    if (QDir::isRelativePath(m_dossier)) {
        m_res.erreur = QStringLiteral("Le dossier de la librairie doit être donné par un chemin "
                                      "absolu : ") +
                       dossier;
        return false;
    }
    if (!QFileInfo(m_dossier).isDir()) {
        m_res.erreur = QStringLiteral("Le dossier est introuvable ou inexistant : ") + m_dossier;
        return false;
    }
    const QString chemin = m_dossier + NomLibrairie;
    if (!QFileInfo(chemin).isFile()) {
        m_res.erreur = QStringLiteral("La librairie est introuvable ou inexistante : ") + chemin;
        return false;
    }
    // A pending command blocks re-initialising, because Demarrer would replace the host that is
    // about to answer it.
    if (m_enCours) {
        m_res.erreur = TexteStatut(StatutSansReponse, 0);
        return false;
    }
    m_chemin = chemin;
    if (Demarrer())
        return true;
    m_chemin.clear();
    return false;
}

// Uses the folder holding the library as OutilsTiers::Chemin locates it, with ProduitSalvio as the
// product.
bool TApiLec::InitialiserProgramme() {
    return Initialiser(ProduitSalvio, QFileInfo(OutilsTiers::Chemin(NomLibrairie)).absolutePath());
}

// Starts the host with the library; a new host has no session open.
bool TApiLec::Demarrer() {
    // A freshly started host has no session, so the previous session number and flag no longer
    // apply.
    m_sessionCPS = 0;
    m_sessionOuverte = false;
    const QString hote = !gProgrammeHote.isEmpty()
                             ? gProgrammeHote
                             : OutilsTiers::Chemin(QString::fromLatin1(ClientDMP::kNomHote));
    if (m_relais->demarrer(hote, {QStringLiteral("--lecteur"), m_chemin}, m_delaiMs))
        return true;
    m_res.erreur = m_relais->panne();
    return false;
}

// Synchronous call that restarts a stopped host first. Missing reply fields read as empty and so
// as 0. Status 0 and StatutSessionOuverte both count as an open session; any other status is
// turned into text by TexteStatut.
bool TApiLec::OuvrirSessionCPS() {
    if (!EstChargee()) {
        m_res.erreur = QStringLiteral("La librairie n'a pas été chargée");
        return false;
    }
    if (m_enCours) {
        m_res.erreur = TexteStatut(StatutSansReponse, 0);
        return false;
    }
    m_res.detail = 0;
    m_res.erreur.clear();
    if (!m_relais->actif() && !Demarrer()) {
        m_res.statut = StatutSansReponse;
        return false;
    }
    QList<QByteArray> r;
    try {
        r = m_relais->appeler(
            "ouvrir",
            {QFile::encodeName(QDir::toNativeSeparators(m_dossier)), Cp1252::encoder(m_produit)},
            m_delaiMs);
    } catch (const EErreur& e) {
        m_res.statut = StatutSansReponse;
        m_res.erreur = e.message();
        m_sessionOuverte = false;
        return false;
    }
    m_res.statut = r.value(0).toInt();
    m_res.detail = quint16(r.value(1).toUInt());
    if (m_res.statut != 0 && m_res.statut != StatutSessionOuverte) {
        m_res.erreur = TexteStatut(m_res.statut, m_res.detail);
        return false;
    }
    m_sessionCPS = quint16(r.value(2).toUInt());
    m_sessionOuverte = true;
    return true;
}

void TApiLec::DefinirCodePorteur(QByteArray code) {
    Effacer(m_codePorteur);
    m_codePorteur = std::move(code);
}

// The pending check comes first, so a second command never overlaps the first. Only CmdLecture
// sends the folder and the product; every command sends the holder's code last. The code is wiped
// whether or not the send succeeds, so after a failure DefinirCodePorteur must be called again.
bool TApiLec::Lancer(const QString& commande) {
    if (m_enCours) {
        m_res.erreur = TexteStatut(StatutSansReponse, 0);
        return false;
    }
    if (!EstChargee()) {
        m_res.erreur = QStringLiteral("La librairie n'a pas été chargée");
        return false;
    }
    // A library stopped by a failure starts again for the new command.
    if (!m_relais->actif() && !Demarrer())
        return false;
    QList<QByteArray> arguments;
    if (commande == CmdLecture)
        arguments = {QFile::encodeName(QDir::toNativeSeparators(m_dossier)),
                     Cp1252::encoder(m_produit)};
    arguments.append(m_codePorteur);
    const bool envoye = m_relais->envoyer(commande.toLatin1(), arguments, m_delaiMs);
    // The PIN left with the request: the last copy is wiped.
    arguments.clear();
    Effacer(m_codePorteur);
    if (!envoye) {
        m_res.erreur = m_relais->erreur();
        return false;
    }
    // Terminer relies on m_derniere to know that a control reply does not carry the holder.
    m_derniere = commande;
    m_enCours = true;
    return true;
}

// Reply fields come in a fixed order: status, detail, holder, label, number, control, tries. On a
// relay error the session is dropped only when the host is no longer running. Status 0 or
// StatutPinInactif after a non-control command marks the session open. m_res is replaced as a
// whole, so fields the reply lacks are reset.
void TApiLec::Terminer() {
    // A call waited for on the spot leaves m_enCours false, so its Termine signal does not
    // overwrite m_res.
    if (!m_enCours)
        return; // the end of a call waited for on the spot
    m_enCours = false;
    Resultat r;
    if (!m_relais->erreur().isEmpty()) {
        r.statut = StatutSansReponse;
        r.erreur = m_relais->erreur();
        if (!m_relais->actif())
            m_sessionOuverte = false;
    } else {
        const QList<QByteArray>& champs = m_relais->reponse();
        r.statut = champs.value(0).toInt();
        r.detail = quint16(champs.value(1).toUInt());
        r.porteur = TexteTampon(champs.value(2));
        r.libelle = TexteTampon(champs.value(3));
        r.numero = TexteTampon(champs.value(4));
        r.controle = TexteTampon(champs.value(5));
        r.essais = TexteTampon(champs.value(6));
        r.reussi = r.statut == 0;
        r.erreur = TexteStatut(r.statut, r.detail);
        if (m_derniere == CmdControle) {
            // A control alone does not read the holder again: the card link still needs it.
            r.porteur = m_res.porteur;
            r.libelle = m_res.libelle;
        } else if (r.statut == 0 || r.statut == StatutPinInactif) {
            m_sessionOuverte = true;
        }
    }
    m_res = r;
    Rapporter();
}

// The callback runs before the Rapport signal, so it sees m_res first.
void TApiLec::Rapporter() {
    if (m_surRapport)
        m_surRapport();
    Q_EMIT Rapport();
}

// A status missing from the table yields the generic message, e.g. 999 gives "Erreur du lecteur de
// cartes (code 999)", while 0 yields an empty text. An unknown detail adds nothing, since value()
// returns an empty string.
QString TApiLec::TexteStatut(int statut, int detail) {
    const auto it = Statuts().constFind(statut);
    if (it == Statuts().constEnd())
        return statut == 0 ? QString()
                           : QStringLiteral("Erreur du lecteur de cartes (code %1)").arg(statut);
    QString texte = *it;
    if (statut == 12)
        texte += DetailsCarte().value(detail);
    else if (statut == 18)
        texte += DetailsLogiciel().value(detail);
    return texte;
}
