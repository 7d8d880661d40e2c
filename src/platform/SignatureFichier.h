#pragma once

#include <QHash>
#include <QString>

// What tells that a file changed since it was last read: one stat call, no time-zone work.
// A file replaced in one step (a new inode) or rewritten in place (a new modification or
// change time, or size) gets another signature.
struct TSignatureFichier {
    bool existe = false;
    bool dossier = false;
    qint64 inode = -1;
    qint64 taille = -1;
    qint64 modification = 0; // nanoseconds since the epoch
    qint64 changement = 0;   // nanoseconds since the epoch

    static TSignatureFichier De(const QString& chemin);
    // Now, on the clock that stamps files (nanoseconds since the epoch).
    static qint64 Maintenant();
    // A content read at the instant lecture can stand for the file as long as its signature
    // stays the same, unless the file was written shortly before that read: file times are
    // coarse (up to two seconds on some file systems), so a second write in the same tick
    // would keep the signature.
    bool Stable(qint64 lecture) const;

    bool operator==(const TSignatureFichier&) const = default;
};

// The signatures of a file layer while a group of reads is open: each file is asked once, and
// the reads see one version of it. A write through the layer takes the file's new signature;
// a change made by another program is seen once the group is closed.
class TSignaturesGroupees {
public:
    void ouvrir() { ++m_groupes; }
    void fermer();
    // The file system's answer, or the one already taken in the open group.
    TSignatureFichier actuelle(const QString& chemin);
    // The file system's answer, remembered for the open group (after a write, or for one).
    TSignatureFichier relire(const QString& chemin);

private:
    int m_groupes = 0;
    QHash<QString, TSignatureFichier> m_memo;
};
