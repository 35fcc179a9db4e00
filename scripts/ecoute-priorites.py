"""How speech-dispatcher orders two clients' speech: "orca" speaks at MESSAGE (as Orca 43 does),
"nous" at the priority under test. Prints when each message begins, ends or is cancelled.
Run by `scripts/ecoute --priorites`, which gives it a session bus and a null sound sink."""
import threading
import time

import speechd

LONG = ("Ceci est une longue aide qui dure plusieurs secondes, elle continue encore et encore "
        "pour mesurer qui parle et quand.")


def client(nom):
    c = speechd.SSIPClient(nom)
    c.set_language('fr')
    c.set_output_module('espeak-ng')
    return c


def main():
    depart = [time.time()]
    verrou = threading.Lock()

    def dire(c, nom, texte, priorite):
        c.set_priority(priorite)

        def rappel(evenement, index_mark=None):
            with verrou:
                print(f"  {time.time() - depart[0]:5.2f}s  {nom:5} {evenement:6} {texte[:28]}", flush=True)

        c.speak(texte, callback=rappel, event_types=(speechd.CallbackType.BEGIN, speechd.CallbackType.END,
                                                      speechd.CallbackType.CANCEL))

    priorites = [('MESSAGE', speechd.Priority.MESSAGE), ('TEXT', speechd.Priority.TEXT),
                 ('NOTIFICATION', speechd.Priority.NOTIFICATION), ('IMPORTANT', speechd.Priority.IMPORTANT)]
    for nom, priorite in priorites:
        orca, nous = client('orca'), client('nous')
        print(f"===== ours at {nom}, Orca at MESSAGE")
        cas = [
            ("our long sentence, then Orca speaks 1 s later", lambda: (
                dire(nous, 'nous', LONG, priorite), time.sleep(1), dire(orca, 'orca', 'Bouton OK', speechd.Priority.MESSAGE))),
            ("Orca speaks a long sentence, ours comes 1 s later", lambda: (
                dire(orca, 'orca', LONG, speechd.Priority.MESSAGE), time.sleep(1), dire(nous, 'nous', 'Résultat 2', priorite))),
            ("two of ours 0.5 s apart", lambda: (
                dire(nous, 'nous', LONG, priorite), time.sleep(0.5), dire(nous, 'nous', 'Deuxième', priorite))),
            ("two of ours 0.5 s apart, cancelling ours before the second", lambda: (
                dire(nous, 'nous', LONG, priorite), time.sleep(0.5), nous.cancel(), dire(nous, 'nous', 'Deuxième', priorite))),
            ("ours speaking, Orca cancels its own (Ctrl), then we cancel ours 0.5 s later", lambda: (
                dire(nous, 'nous', LONG, priorite), time.sleep(1), orca.cancel(), time.sleep(0.5),
                print(f"  {time.time() - depart[0]:5.2f}s  nous  cancel asked"), nous.cancel())),
        ]
        for titre, jouer in cas:
            print(f"--- {titre}")
            depart[0] = time.time()
            jouer()
            time.sleep(8)
            orca.cancel()
            nous.cancel()
            time.sleep(0.3)
        orca.close()
        nous.close()


if __name__ == '__main__':
    main()
