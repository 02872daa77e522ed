#pragma once

#include <memory>

// Cuts a server connection whose answer does not come in time. A frozen server (its process
// stopped, its host's kernel still acknowledging every packet) keeps a waiting libpq call waiting
// for as long as it stays frozen: neither the server's own statement timeout nor TCP keepalives
// act while its process stands still. After the given time the socket is shut down, which makes
// the waiting call fail at once; the connection is then broken for good.
class Wache {
public:
    // Watches the socket fd for ms milliseconds (ms <= 0 or fd < 0: watches nothing).
    Wache(int fd, int ms);
    // Stops watching; once it has returned, the socket is never cut by this guard.
    ~Wache();
    Wache(const Wache&) = delete;
    Wache& operator=(const Wache&) = delete;

    // True when the time ran out and the socket was cut.
    bool abgelaufen() const;

    struct Auftrag;

private:
    std::shared_ptr<Auftrag> m_auftrag;
};
