#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TRelaisHote;

// The shared medical record client ("TavDMP.TavDMPClient"): the members the program calls.
// Every call raises EPlateforme with a French message when the client cannot answer (missing,
// stopped, or silent beyond the time allowed).
class IClientDMP {
public:
    virtual ~IClientDMP() = default;
    virtual void ecrire(const QString& propriete, const QString& valeur) = 0;
    virtual QString lire(const QString& propriete) = 0;
    virtual bool InitClient(int environnement, bool option, const QString& sha1,
                            const QString& configuration, const QString& siteGuid) = 0;
    virtual bool certificatsCheck() = 0;
    virtual bool certificatSelect() = 0;
    virtual bool dmpExists(const QString& identifiant, bool option) = 0;
    virtual bool asipPDF_CheckForUpdate(bool option) = 0;
    virtual bool asipPDF_Download(const QString& adresse, const QString& fichier, bool option) = 0;
};

// The health-professional card tool ("tavcryptolib"): reads the card with the holder's code and
// writes its INI result file. False with a French message in `erreur` when it could not run.
class IOutilCarteCPS {
public:
    virtual ~IOutilCarteCPS() = default;
    virtual bool lire(const QByteArray& codePorteur, const QString& fichierResultat,
                      QString& erreur) = 0;
};

namespace ClientDMP {

inline constexpr const char* kNomBibliotheque = "libTavDMP.so";
inline constexpr const char* kNomBibliothequeWindows = "TavDMP.dll";
inline constexpr const char* kNomHote = "tavdmp-hote";
inline constexpr const char* kNomOutilCarte = "tavcryptolib";
inline constexpr int kDelaiAppelMs = 120000;
inline constexpr int kDelaiCarteMs = 120000;
// The largest answer taken from the client. Its biggest value, the pre-formatted data of a
// record, is a few hundred kilobytes; beyond this the client is taken as faulty, and the copies
// an answer goes through (Base64, UTF-8, UTF-16) stay within a hundred megabytes.
inline constexpr qsizetype kTailleMaxReponse = qsizetype(16) * 1024 * 1024;

// The client library of the program's folder, or of the installed one (OutilsTiers); empty
// when there is none.
QString CheminBibliotheque();

// The client through its host program: started on creation, stopped (killed when it does not
// end) on destruction, when a call outlasts `delaiMs`, when an answer exceeds kTailleMaxReponse
// or when the user stops the wait; a stopped client fails every later call. A call serves the
// program's events while it waits (see TRelaisHote::appeler).
class TClientDMPHote : public IClientDMP {
public:
    TClientDMPHote(QString hote, QString bibliotheque, int delaiMs = kDelaiAppelMs);
    ~TClientDMPHote() override;
    bool actif() const;

    void ecrire(const QString& propriete, const QString& valeur) override;
    QString lire(const QString& propriete) override;
    bool InitClient(int environnement, bool option, const QString& sha1,
                    const QString& configuration, const QString& siteGuid) override;
    bool certificatsCheck() override;
    bool certificatSelect() override;
    bool dmpExists(const QString& identifiant, bool option) override;
    bool asipPDF_CheckForUpdate(bool option) override;
    bool asipPDF_Download(const QString& adresse, const QString& fichier, bool option) override;

private:
    std::unique_ptr<TRelaisHote> m_relais;
    int m_delaiMs;

    QByteArray appeler(const QByteArray& nom, const QList<QByteArray>& arguments);
    bool appelerBooleen(const QByteArray& nom, const QList<QByteArray>& arguments);
};

// The card tool run as a program; the code goes through its standard input, never its command
// line (which every user of the station can read).
class TOutilCarteProcessus : public IOutilCarteCPS {
public:
    TOutilCarteProcessus(QString programme, int delaiMs = kDelaiCarteMs);
    bool lire(const QByteArray& codePorteur, const QString& fichierResultat,
              QString& erreur) override;

private:
    QString m_programme;
    int m_delaiMs;
};

// Where the program gets its client and card tool. By default, the pieces of the program's
// folder or the installed one (no client when the library is missing); tests install their own
// makers, and put back nullptr to restore the defaults.
using FabriqueClient = std::function<std::unique_ptr<IClientDMP>()>;
using FabriqueOutilCarte = std::function<std::unique_ptr<IOutilCarteCPS>()>;
std::unique_ptr<IClientDMP> CreerClient();
std::unique_ptr<IOutilCarteCPS> CreerOutilCarte();
void DefinirFabriqueClient(FabriqueClient fabrique);
void DefinirFabriqueOutilCarte(FabriqueOutilCarte fabrique);

} // namespace ClientDMP
