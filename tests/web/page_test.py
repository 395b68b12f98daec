"""The page in a real browser (Debian's headless Chromium) against the development server's web door: the page
loads, a player names themself through it, autopilots play, buy a house and trade a share, the console carries the
play log, a screenshot of the board is drawn, settings outlive a reload, and a server that goes away shows the
connection-lost box.

Run by CTest with the server binary and the page's folder; skipped (exit 77) when the page is not built, unless
RB_REQUIRE_WEB is set (make test sets it, having built the page)."""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, find_chromium, png_colours  # noqa: E402

ARGS = None


def quick_board(asset_root, folder):
    """The shipped board with a jail of one second instead of twenty, so turns pass quickly."""
    with open(os.path.join(asset_root, "Scenes", "Main.stage")) as f:
        stage = json.load(f)
    pending = [stage]
    while pending:
        node = pending.pop()
        if isinstance(node, dict):
            if "Time1" in node and "Events" in node and node["Time1"] > 1:
                node["Time1"] = 1
            pending.extend(node.values())
        elif isinstance(node, list):
            pending.extend(node)
    path = os.path.join(folder, "quick.stage")
    with open(path, "w") as f:
        json.dump(stage, f)
    return path


class Server:
    """ringboard-server with its web door on free loopback ports; its "web URL" line tells where. Its computer
    players are the stocks a trader buys."""

    def __init__(self, folder, seed=7):
        board = quick_board(ARGS.assets, folder)
        self.process = subprocess.Popen(
            [ARGS.server, "--db", ":memory:", "--login-port", "0", "--gateway-port", "0", "--seed", str(seed),
             "--board", board, "--ai-players", "3", "--web", "--web-port", "0", "--web-root", ARGS.page],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.url = None
        for line in self.process.stdout:
            if line.startswith("web "):
                self.url = line.split()[1]
                break
        if self.url is None:
            raise RuntimeError("the server printed no web line")

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()


def lines(browser):
    return [text for _, _, text in browser.console]


def errors(browser):
    """The engine's error lines (its warnings reach the console as errors too) and the page's script errors."""
    return [text for _, _, text in browser.console if "] [error] " in text] + browser.errors


class PageTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rb-web-")
        self.server = Server(self.folder)
        self.browser = Browser(ARGS.chromium)

    def tearDown(self):
        self.browser.close()
        self.server.kill()

    def play(self, query, turns, timeout):
        self.browser.navigate(self.server.url + query)
        ended = self.browser.wait_for_line("ringboard ended", timeout)
        log = "\n".join(lines(self.browser))
        self.assertIsNotNone(ended, "the game did not end in time:\n" + log[-3000:])
        self.assertEqual(ended[2], "ringboard ended 0", log[-3000:])
        self.assertIn("bot: %d turns played" % turns, log)
        return log

    def test_trader_names_itself_plays_and_trades_with_the_play_log_on_the_console(self):
        log = self.play("?bot=trader&seed=7&turns=4&speed=4", 4, 240)
        self.assertIn("naming panel shown", log)
        self.assertIn("bot: type the name ", log)
        self.assertIn("naming panel hidden", log)
        self.assertIn("send BuyStockReq", log)
        self.assertGreaterEqual(log.count("bot: press dice"), 20)
        self.assertEqual(errors(self.browser), [])

    def test_buyer_buys_a_house_and_the_board_is_drawn(self):
        self.browser.navigate(self.server.url + "?bot=buyer&seed=3&turns=4&speed=4")
        self.assertIsNotNone(self.browser.wait_for_line("send BuyHouseReq", 180), "\n".join(lines(self.browser))[-3000:])
        shot = os.path.join(ARGS.out, "web-board.png")
        self.browser.screenshot(shot)
        width, height, colours = png_colours(shot)
        self.assertEqual((width, height), (540, 960))
        # The board, its houses, the HUD and its texts: a black or single-colour canvas has a handful.
        self.assertGreater(len(colours), 40, "the board is not drawn: " + shot)
        self.assertIsNotNone(self.browser.wait_for_line("ringboard ended", 180))
        self.assertEqual(errors(self.browser), [])

    def test_a_returning_player_keeps_the_device_and_name_across_a_reload(self):
        self.play("?bot=buyer&seed=5&turns=1&speed=4", 1, 120)
        # The browser's storage is written back once a second.
        time.sleep(2.5)
        self.browser.console.clear()
        self.browser.navigate(self.server.url)
        mine = self.browser.wait_for_line("(mine) on node", 60)
        log = "\n".join(lines(self.browser))
        self.assertIsNotNone(mine, log[-3000:])
        # The same device, so the same player, named already: straight to the board.
        self.assertNotIn("naming panel shown", log)
        self.assertIn("procedure ProcedureGame", log)

    def test_a_server_that_goes_away_shows_the_connection_lost_box(self):
        self.browser.navigate(self.server.url + "?bot=buyer&seed=9&turns=1000&speed=4")
        self.assertIsNotNone(self.browser.wait_for_line("bot: press dice", 120), "\n".join(lines(self.browser))[-3000:])
        self.server.kill()
        box = self.browser.wait_for_line('box "', 60)
        self.assertIsNotNone(box, "\n".join(lines(self.browser))[-3000:])
        self.browser.screenshot(os.path.join(ARGS.out, "web-connection-lost.png"))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--chromium", default=find_chromium())
    ARGS, rest = parser.parse_known_args()
    required = bool(os.environ.get("RB_REQUIRE_WEB"))
    if not os.path.exists(os.path.join(ARGS.page, "ringboard.wasm")):
        print("page_test: no page at %s (make web builds it)" % ARGS.page)
        return 1 if required else 77
    if not ARGS.chromium:
        print("page_test: no chromium (scripts/install-deps installs it)")
        return 1 if required else 77
    os.makedirs(ARGS.out, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
