#pragma once
// Items waiting in turn across their keys (a client's address): the next
// item taken is the oldest one of the key whose turn it is, and a key that
// has had its turn goes to the back of the line, so that one key with many
// items waiting delays another key's item by at most one of its own. Used
// where many clients wait for one thing (the host's request slots, the
// engine lock). Not locked: the owner guards it.

#include <cstddef>
#include <deque>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

template <class T>
class TFairTurns {
public:
    void Push(const std::string& key, T item)
    {
        auto [at, fresh] = FByKey.try_emplace(key);
        if (fresh) at->second.Turn = FTurns.insert(FTurns.end(), key);
        at->second.Items.push_back(std::move(item));
    }

    // A key has a turn while it has items.
    bool Empty() const { return FTurns.empty(); }
    std::size_t Size() const
    {
        std::size_t n = 0;
        for (const auto& [key, items] : FByKey) n += items.Items.size();
        return n;
    }

    // Items of key waiting.
    std::size_t Waiting(const std::string& key) const
    {
        const auto at = FByKey.find(key);
        return at == FByKey.end() ? 0 : at->second.Items.size();
    }

    // Takes the oldest item of the first key in line for which may(key)
    // holds, and sends that key to the back of the line. Returned: false
    // when no key may.
    template <class F>
    bool Take(F may, T& item)
    {
        for (auto turn = FTurns.begin(); turn != FTurns.end(); ++turn) {
            if (!may(*turn)) continue;
            const auto at = FByKey.find(*turn);
            item = std::move(at->second.Items.front());
            at->second.Items.pop_front();
            if (at->second.Items.empty()) {
                FTurns.erase(turn);
                FByKey.erase(at);
            } else {
                FTurns.splice(FTurns.end(), FTurns, turn);
            }
            return true;
        }
        return false;
    }

    // Removes every item for which done(item) holds (after calling it),
    // keeping the order of the others.
    template <class F>
    void RemoveIf(F done)
    {
        for (auto at = FByKey.begin(); at != FByKey.end();) {
            std::deque<T>& items = at->second.Items;
            for (auto i = items.begin(); i != items.end();) {
                if (done(*i)) {
                    i = items.erase(i);
                } else {
                    ++i;
                }
            }
            if (items.empty()) {
                FTurns.erase(at->second.Turn);
                at = FByKey.erase(at);
            } else {
                ++at;
            }
        }
    }

private:
    struct TKeyItems {
        std::deque<T> Items;
        std::list<std::string>::iterator Turn;
    };
    std::list<std::string> FTurns;  // keys with items, in the order of their turns
    std::unordered_map<std::string, TKeyItems> FByKey;
};
