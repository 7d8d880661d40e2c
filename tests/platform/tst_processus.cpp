// The protections of the running process, checked in a child process so that the test runner
// keeps its own limits.

#include "platform/Processus.h"

#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class TestProcessus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vidagesInterdits();
};

// The child starts with core files allowed (soft limit raised to the hard one, dumpable), as a
// shell with "ulimit -c unlimited" would start the program; after the call no core file can be
// written, nor the limit raised again, and the process is no longer dumpable.
void TestProcessus::vidagesInterdits() {
    struct rlimit avant {};
    QVERIFY(::getrlimit(RLIMIT_CORE, &avant) == 0);
    if (avant.rlim_max == 0)
        QSKIP("La limite des fichiers core est déjà nulle ici : rien à observer.");
    const pid_t enfant = ::fork();
    QVERIFY(enfant >= 0);
    if (enfant == 0) {
        struct rlimit ouverte {
            avant.rlim_max, avant.rlim_max
        };
        if (::setrlimit(RLIMIT_CORE, &ouverte) != 0 || ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1)
            ::_exit(10);
        const bool reussi = Processus::InterdireVidagesMemoire();
        struct rlimit apres {};
        int code = 0;
        if (!reussi)
            code |= 1;
        if (::getrlimit(RLIMIT_CORE, &apres) != 0 || apres.rlim_cur != 0)
            code |= 2;
        if (apres.rlim_max != 0)
            code |= 4;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            code |= 8;
        ::_exit(code);
    }
    int etat = 0;
    QCOMPARE(::waitpid(enfant, &etat, 0), enfant);
    QVERIFY(WIFEXITED(etat));
    // 1: failure reported, 2: soft limit, 4: hard limit, 8: still dumpable, 10: set-up failed.
    QCOMPARE(WEXITSTATUS(etat), 0);
}

QTEST_GUILESS_MAIN(TestProcessus)
#include "tst_processus.moc"
