/* .subtitle |queue.h - the interface */
/* A queue of integers in a ring buffer that grows as needed. */
#ifndef QUEUE_H
#define QUEUE_H

struct queue {
	int *items;
	int head, count, room;
};

void queue_init(struct queue *q);
int queue_put(struct queue *q, int item);
int queue_take(struct queue *q, int *item);
void queue_free(struct queue *q);

#endif
/* .subtitle < */
