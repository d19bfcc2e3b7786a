#!/usr/bin/python3
"""Sends one prepared message COUNT times over one connection with Python's smtplib (RSET before
each, like our client) and prints the elapsed seconds."""
import smtplib
import sys
import time


def main():
    host, port, count, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    data = open(path, "rb").read()
    smtp = smtplib.SMTP(host, port)
    smtp.ehlo()
    start = time.perf_counter()
    for _ in range(count):
        smtp.rset()
        smtp.sendmail("sender@example.com", ["client@example.org"], data)
    elapsed = time.perf_counter() - start
    smtp.quit()
    print(elapsed)


if __name__ == "__main__":
    main()
