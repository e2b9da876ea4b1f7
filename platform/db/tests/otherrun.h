// Another run of the program for the database layer's tests: a forked
// process that works through the steps it is given and says how each went.
// Fork it before this process opens the file: a child inherits the engine's
// view of the files its parent has open, but not the parent's locks on them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/database.h"

class OtherRun {
public:
    // The child runs work and then ends; work waits for each step with
    // Next() and answers it with Say().
    explicit OtherRun(const std::function<void(OtherRun&)>& work)
    {
        if (pipe(m_go) != 0 || pipe(m_back) != 0)
            throw std::runtime_error("no pipe for the other run");
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("the other run could not start");
        if (m_pid == 0) {
            close(m_go[1]);
            close(m_back[0]);
            m_child = true;
            try {
                work(*this);
            } catch (const std::exception& e) {
                Say(std::string("failed: ") + e.what());
            }
            _exit(0);
        }
        close(m_go[0]);
        close(m_back[1]);
    }
    ~OtherRun()
    {
        if (m_child)
            return;
        close(m_go[1]); // a child still waiting for a step ends
        int status = 0;
        waitpid(m_pid, &status, 0);
        close(m_back[0]);
    }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    // The test's side: starts the next step and reads its answer.
    std::string Step()
    {
        if (write(m_go[1], "s", 1) != 1)
            return "gone";
        return Heard();
    }
    // The test's side: the next answer the run gives of itself.
    std::string Heard()
    {
        std::string line;
        char c = 0;
        while (read(m_back[0], &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // The child's side: false when the test has nothing more.
    bool Next()
    {
        char c = 0;
        return read(m_go[0], &c, 1) == 1;
    }
    void Say(const std::string& answer)
    {
        const std::string line = answer + "\n";
        if (write(m_back[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            _exit(1);
    }

    // A save as a program run makes it, told apart by how it ends: "saved",
    // or the reason it was refused. A save that finds the file busy once its
    // connection's busy timeout has passed tries again while tryAgain says so.
    static std::string Save(db::Database& d, const char* insert, const std::function<bool()>& tryAgain = {})
    {
        for (;;) {
            try {
                d.BeginTrans();
                break;
            } catch (const db::Error& e) {
                if (!tryAgain || std::string(e.what()) != "database is locked" || !tryAgain())
                    return e.what();
            }
        }
        try {
            d.Exec(insert);
            d.CommitTrans();
            return "saved";
        } catch (const db::Error& e) {
            d.Rollback();
            return e.what();
        }
    }

    // Whether a process other than this one holds the engine's pending
    // lock on the file open at fd: a writer waiting for the readers to go,
    // or one that has the file to itself. The engine's lock bytes lie at
    // 1 GiB into the file, the pending one first.
    static bool AnotherWriterWaitsOrWrites(int fd)
    {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000000;
        probe.l_len = 1;
        return fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
    }

private:
    int m_go[2]{-1, -1};
    int m_back[2]{-1, -1};
    pid_t m_pid = -1;
    bool m_child = false;
};
