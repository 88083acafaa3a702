"""The evening's and the sound bench's web site on 127.0.0.1: files from a
folder, never cached, and a note of when each path was asked for, on the
clock xtool prints its clicks by (CLOCK_MONOTONIC). A media page tells the
site when its player starts playing by asking for /playing/<title>; a
radio's stream is /stream/<file>."""

import functools
import http.server
import mimetypes
import os
import threading
import time

# The player's `playing` event: the media has begun to play, with its sound
# going to the sound card from then on. Told once a visit.
TELL_PLAYING = "onplaying=\"this.onplaying=null;fetch('/playing/'+document.title)\""


class Visits:
    """When each path was asked for, in seconds of CLOCK_MONOTONIC."""

    def __init__(self):
        self._lock = threading.Lock()
        self._times = {}

    def note(self, path):
        with self._lock:
            self._times.setdefault(path, []).append(time.monotonic())

    def first_after(self, path, since):
        with self._lock:
            return next((stamp for stamp in self._times.get(path, []) if stamp >= since), None)

    def wait_for(self, path, since, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            stamp = self.first_after(path, since)
            if stamp is not None:
                return stamp
            time.sleep(0.01)
        return None


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, visits, *args, **kwargs):
        self.visits = visits
        super().__init__(*args, **kwargs)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        self.visits.note(path)
        if path.startswith("/playing/"):
            self.send_response(204)
            self.end_headers()
            return
        if path.startswith("/stream/"):
            self.stream(path[len("/stream/"):])
            return
        super().do_GET()

    def stream(self, name):
        """An internet radio: the file (a second of sound) again and again,
        once a second, with no length, until the listener goes."""
        with open(os.path.join(self.directory, os.path.basename(name)), "rb") as file:
            chunk = file.read()
        self.send_response(200)
        self.send_header("Content-Type", mimetypes.guess_type(name)[0] or "application/octet-stream")
        self.end_headers()
        try:
            while True:
                self.wfile.write(chunk)
                self.wfile.flush()
                time.sleep(1)
        except OSError:
            pass

    def end_headers(self):
        # Every visit asks the site again, as a news site's pages make it do.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # A viewer who zaps away drops the answers on the way: no trace for that.
    def handle_error(self, request, client_address):
        pass


def serve(folder):
    """Serves `folder`; returns the server, its port and its Visits."""
    visits = Visits()
    server = Server(("127.0.0.1", 0), functools.partial(Handler, visits, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1], visits
