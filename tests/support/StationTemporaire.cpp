/*
 * Builds a throwaway workstation in a QTemporaryDir for tests. The constructor creates the Windows
 * folder. It opens the file-backed registry over the user and machine hive files and the
 * private-profile layer over that folder, and installs both in Plateforme until destruction. Tests
 * write hives and INI files through encoder, which turns line ends into CR LF and adds a
 * byte-order mark for UTF-16 or UTF-8. They read them back with lireTexte, which picks the
 * decoding from that mark.
 */
#include "support/StationTemporaire.h"

#include "platform/Cp1252.h"
#include "platform/Plateforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

TStationTemporaire::TStationTemporaire() {
    // Created before the profile layer is built over it.
    QDir().mkpath(dossierWindows());
    m_registre = new TRegistreFichiers(fichierUtilisateur(), fichierLocal());
    m_profils = new TProfilPriveFichiers(dossierWindows());
    Plateforme::definirRegistre(m_registre);
    Plateforme::definirProfils(m_profils);
}

TStationTemporaire::~TStationTemporaire() {
    // Both layers are uninstalled before being deleted, so Plateforme is left holding no pointer
    // to a freed object.
    Plateforme::definirRegistre(nullptr);
    Plateforme::definirProfils(nullptr);
    delete m_registre;
    delete m_profils;
}

QString TStationTemporaire::fichierUtilisateur() const {
    return chemin(QStringLiteral("user.reg"));
}

QString TStationTemporaire::fichierLocal() const {
    return chemin(QStringLiteral("machine.reg"));
}

QString TStationTemporaire::fichierRuche(Ruche ruche) const {
    return ruche == Ruche::Local ? fichierLocal() : fichierUtilisateur();
}

QString TStationTemporaire::dossierWindows() const {
    return chemin(QStringLiteral("windows"));
}

QString TStationTemporaire::chemin(const QString& relatif) const {
    return m_dossier.filePath(relatif);
}

void TStationTemporaire::ecrireReg(Ruche ruche, const QString& texte, Encodage encodage) {
    QString complet = texte;
    if (!texte.startsWith(QLatin1String("Windows Registry Editor")) &&
        !texte.startsWith(QLatin1String("REGEDIT4")))
        complet = QStringLiteral("Windows Registry Editor Version 5.00\n\n") + texte;
    ecrireFichier(fichierRuche(ruche), encoder(complet, encodage));
}

void TStationTemporaire::ecrireIni(const QString& nom, const QString& texte, Encodage encodage) {
    const QString cible = m_profils->cheminComplet(nom);
    // Builds the parent folder so that a name with subfolders can be written too.
    QDir().mkpath(QFileInfo(cible).absolutePath());
    ecrireFichier(cible, encoder(texte, encodage));
}

void TStationTemporaire::ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    // Failing to open the file, or writing fewer bytes than given, ends the test run through
    // qFatal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
        qFatal("Impossible d'écrire %s", qPrintable(chemin));
}

QByteArray TStationTemporaire::lireFichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray TStationTemporaire::encoder(const QString& texte, Encodage encodage) {
    QString crlf = texte;
    // Turning CR LF into LF first keeps existing pairs from doubling: "a\r\nb\nc" ends as
    // "a\r\nb\r\nc".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    switch (encodage) {
    case Encodage::Utf16: {
        QStringEncoder e(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e.encode(crlf));
    }
    case Encodage::Utf8:
        return QByteArray("\xEF\xBB\xBF") + crlf.toUtf8();
    case Encodage::Cp1252:
        break;
    }
    return Cp1252::encoder(crlf);
}

QString TStationTemporaire::lireTexte(const QString& chemin) {
    const QByteArray o = lireFichier(chemin);
    // A file without either byte-order mark is read as Cp1252, a UTF-8 file written without one
    // included; a missing file reads as no bytes.
    if (o.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(o.mid(2));
    }
    if (o.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(o.mid(3));
    return Cp1252::decoder(o);
}
