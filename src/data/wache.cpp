/*
 * Enforces deadlines on sockets. Each Wache registers a shared Auftrag with one process-wide
 * watcher thread, started on the first registration, which sleeps until the earliest deadline and
 * then shuts that socket down under its mutex. The guard's destructor removes its Auftrag under
 * the same mutex, so once it returns the thread cannot touch the socket; abgelaufen reads the flag
 * the thread set.
 */
#include "wache.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <vector>

using Uhr = std::chrono::steady_clock;

struct Wache::Auftrag {
    int fd = -1;
    Uhr::time_point frist;
    bool aktiv = true;       // guarded by the watcher's mutex
    bool abgelaufen = false; // guarded by the watcher's mutex
};

namespace {

// One thread for every guard of the program; it sleeps until the earliest deadline.
class Waechter {
public:
    static Waechter& instanz() {
        static Waechter w;
        return w;
    }

    void melde(const std::shared_ptr<Wache::Auftrag>& a) {
        {
            std::lock_guard<std::mutex> sperre(m_mutex);
            m_auftraege.push_back(a);
            // joinable stays true once the thread runs, so only the first registration starts it.
            if (!m_faden.joinable())
                m_faden = std::thread([this] { laufe(); });
        }
        // Notified after unlocking; the thread rescans, since the new deadline may be earlier than
        // the one it sleeps toward.
        m_signal.notify_one();
    }

    void beende(const std::shared_ptr<Wache::Auftrag>& a) {
        std::lock_guard<std::mutex> sperre(m_mutex);
        a->aktiv = false;
        // Removed under the mutex, so the thread can no longer pick this entry and the owner may
        // close the socket afterwards.
        std::erase(m_auftraege, a);
    }

    bool abgelaufen(const Wache::Auftrag& a) {
        std::lock_guard<std::mutex> sperre(m_mutex);
        return a.abgelaufen;
    }

private:
    ~Waechter() {
        {
            std::lock_guard<std::mutex> sperre(m_mutex);
            m_ende = true;
        }
        m_signal.notify_one();
        if (m_faden.joinable())
            m_faden.join();
    }

    void laufe() {
        std::unique_lock<std::mutex> sperre(m_mutex);
        while (!m_ende) {
            if (m_auftraege.empty()) {
                m_signal.wait(sperre);
                continue;
            }
            auto naechster = m_auftraege.begin();
            for (auto it = m_auftraege.begin(); it != m_auftraege.end(); ++it)
                if ((*it)->frist < (*naechster)->frist)
                    naechster = it;
            if (Uhr::now() < (*naechster)->frist) {
                // An early wakeup (new entry, spurious) loops back and rescans; for deadlines at
                // 300 ms and 100 ms it waits for 100 ms.
                m_signal.wait_until(sperre, (*naechster)->frist);
                continue;
            }
            // Under the mutex: the owner cannot end the guard (and close the socket) meanwhile.
            Wache::Auftrag& a = **naechster;
            ::shutdown(a.fd, SHUT_RDWR);
            a.abgelaufen = true;
            a.aktiv = false;
            m_auftraege.erase(naechster);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<std::shared_ptr<Wache::Auftrag>> m_auftraege;
    std::thread m_faden;
    bool m_ende = false;
};

} // namespace

Wache::Wache(int fd, int ms) {
    // No Auftrag then: the destructor does nothing and abgelaufen answers false.
    if (fd < 0 || ms <= 0)
        return;
    m_auftrag = std::make_shared<Auftrag>();
    m_auftrag->fd = fd;
    m_auftrag->frist = Uhr::now() + std::chrono::milliseconds(ms);
    Waechter::instanz().melde(m_auftrag);
}

Wache::~Wache() {
    if (m_auftrag)
        Waechter::instanz().beende(m_auftrag);
}

bool Wache::abgelaufen() const {
    return m_auftrag && Waechter::instanz().abgelaufen(*m_auftrag);
}
